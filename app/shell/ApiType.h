#pragma once

#include "KestrowanApi.h"

#include <QtQml/qqml.h>

namespace kestrowan {

// Makes the service client a known type in QML, so screens can pass it on.
struct KestrowanApiForeign {
    Q_GADGET
    QML_FOREIGN(kestrowan::KestrowanApi)
    QML_NAMED_ELEMENT(KestrowanApi)
    QML_UNCREATABLE("The application root owns the one service client.")
};

} // namespace kestrowan
