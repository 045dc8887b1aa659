/*
 * Holds the one LoginState that callers share, created on first use.
 */
#include "core/LoginState.h"

LoginState& loginState()
{
    static LoginState state;
    return state;
}
