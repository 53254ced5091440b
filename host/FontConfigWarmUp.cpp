#include "FontConfigWarmUp.h"

#include <system_error>

#if KESTROWAN_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kestrowan {

FontConfigWarmUp::FontConfigWarmUp()
{
#if KESTROWAN_FONTCONFIG
    try {
        // FcInit loads the process's configuration once; the toolkit's own call
        // later finds it loaded.
        m_thread = std::thread([] { (void)FcInit(); });
    } catch (const std::system_error &) {
        // No thread to be had: the toolkit loads it when it first needs it.
    }
#endif
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace kestrowan
