#pragma once

#include <QString>

// The message of the `Error` that `call` throws, or "(no error)" when it returns, so that a comparison
// with the expected message shows what happened. Other exceptions pass through and fail the test.
template <typename Error, typename Call> QString thrownMessage(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}
