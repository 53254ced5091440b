/*
 * Turns a caught failure into user text by rethrowing it and letting the catch clauses sort it by
 * type.
 */
#include "ErrorMessage.h"

#include "ApiException.h"

using namespace Qt::StringLiterals;

namespace kestrowan {

QString errorMessage(std::exception_ptr failure)
{
    try {
        // Rethrowing a null pointer is undefined, so a null failure falls through to the fixed
        // sentence.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiException &exception) {
        return exception.message();
    } catch (...) {
    }
    return u"Не удалось выполнить действие. Попробуйте ещё раз."_s;
}

} // namespace kestrowan
