/*
 * Maps the slots 1 to 7 to their column, length and rights string, and answers anything out of
 * range with an empty name, 0 or a refusal.
 */
#include "core/RightSlots.h"

#include "core/LoginState.h"

namespace rights {

const char* columnName(int slot)
{
    static const char* names[] = {"U_Setup", "U_Purchase", "U_Sale", "U_Wx", "U_Kc", "U_Money", "U_Other"};
    return slot >= 1 && slot <= 7 ? names[slot - 1] : "";
}

int slotLength(int slot)
{
    static const int lengths[] = {26, 17, 23, 14, 13, 10, 10};
    return slot >= 1 && slot <= 7 ? lengths[slot - 1] : 0;
}

bool granted(int slot, int position)
{
    if (slot < 1 || slot > 7 || position < 1)
        return false;
    // Positions count from 1, so position 10 reads index 9; a string of only 9 characters refuses
    // it.
    const QString& s = loginState().UserRights[size_t(slot - 1)];
    return position <= s.size() && s.at(position - 1) == u'1';
}

} // namespace rights
