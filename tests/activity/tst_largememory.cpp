// Warming the pages of a fresh buffer on a thread of its own: what it may and
// may not do to the buffer, whichever end it starts from.

#include "LargeMemory.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace kestrowan;

Q_DECLARE_METATYPE(PageWarmer::From)

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

#if defined(__linux__)
// How many of the 4 KiB pages of [data, data + bytes) are present.
std::size_t presentPages(const void *data, std::size_t bytes)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const std::size_t count = (reinterpret_cast<std::uintptr_t>(data) + bytes - begin + page - 1) / page;
    std::vector<unsigned char> present(count);
    if (mincore(reinterpret_cast<void *>(begin), count * page, present.data()) != 0)
        return 0;
    return static_cast<std::size_t>(std::count_if(present.begin(), present.end(), [](unsigned char p) { return p & 1; }));
}

// Whether the kernel makes pages present on request (Linux 5.14 and later).
bool kernelWarmsPages()
{
#if defined(MADV_POPULATE_WRITE)
    const LargeBuffer<char> probe = allocateLarge<char>(4096);
    return probe && madvise(probe.get(), 4096, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}
#endif

} // namespace

class TestLargeMemory : public QObject {
    Q_OBJECT

private slots:
    void keepsTheContents_data()
    {
        QTest::addColumn<PageWarmer::From>("from");
        QTest::addRow("from the start") << PageWarmer::From::Start;
        QTest::addRow("from the end") << PageWarmer::From::End;
    }

    // A buffer partly filled before and partly while it is warmed, over a
    // range that starts and ends inside pages: every byte stays as written.
    void keepsTheContents()
    {
        QFETCH(PageWarmer::From, from);
        const std::size_t size = 9 * mebibyte + 123;
        const LargeBuffer<unsigned char> buffer = allocateLarge<unsigned char>(size);
        QVERIFY(buffer);
        for (std::size_t i = 0; i < size / 2; ++i)
            buffer[i] = static_cast<unsigned char>(i * 7 + 1);
        {
            const PageWarmer warmer(buffer.get() + 5, size - 10, from);
            for (std::size_t i = size / 2; i < size; ++i)
                buffer[i] = static_cast<unsigned char>(i * 7 + 1);
        }
        std::size_t same = 0;
        while (same < size && buffer[same] == static_cast<unsigned char>(same * 7 + 1))
            ++same;
        QCOMPARE(same, size);
    }

#if defined(__linux__)
    void makesEveryPagePresent_data() { keepsTheContents_data(); }

    // Left alone, the warmer makes the whole range present without a write
    // of the caller's.
    void makesEveryPagePresent()
    {
        if (!kernelWarmsPages())
            QSKIP("this kernel does not make pages present on request");
        QFETCH(PageWarmer::From, from);
        const std::size_t size = 6 * mebibyte;
        const LargeBuffer<unsigned char> buffer = allocateLarge<unsigned char>(size);
        QVERIFY(buffer);
        const std::size_t pages = size / static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // The allocator may hand back memory an earlier case already filled
        // (clang's AddressSanitizer does): give its pages back to the kernel
        // first, so that the buffer is fresh as the reader's are. It is whole
        // pages, aligned and sized to huge pages.
        QCOMPARE(madvise(buffer.get(), size, MADV_DONTNEED), 0);
        // (An allocator may have written its own few bytes at the start.)
        QVERIFY(presentPages(buffer.get(), size) < pages / 2);
        const PageWarmer warmer(buffer.get(), size, from);
        QTRY_COMPARE_WITH_TIMEOUT(presentPages(buffer.get(), size), pages, 10000);
    }
#endif

    // Nothing to warm: no pages, or a range within one page.
    void emptyRanges()
    {
        const LargeBuffer<char> buffer = allocateLarge<char>(4096);
        QVERIFY(buffer);
        std::memset(buffer.get(), 'x', 4096);
        { const PageWarmer none(nullptr, 0, PageWarmer::From::Start); }
        { const PageWarmer inside(buffer.get() + 1, 100, PageWarmer::From::End); }
        QVERIFY(std::all_of(buffer.get(), buffer.get() + 4096, [](char c) { return c == 'x'; }));
    }
};

QTEST_GUILESS_MAIN(TestLargeMemory)
#include "tst_largememory.moc"
