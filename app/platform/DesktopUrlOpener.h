#pragma once

#include "UrlOpener.h"

namespace kestrowan {

// Opens addresses with the desktop's default browser (QDesktopServices).
class DesktopUrlOpener final : public UrlOpener {
public:
    QCoro::Task<bool> open(QUrl url) override;
};

} // namespace kestrowan
