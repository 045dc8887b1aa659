#pragma once
// Operator passwords: the salted one-way form and the check of a typed password.
#include <QString>

namespace login {

// A stored password in the salted one-way form (libsodium's crypto_pwhash_str).
bool isHashed(const QString& stored);
QString hashPassword(const QString& plain);
// Hashed values are checked through the hash; any other value is an older plain password
// compared exactly.
bool verifyPassword(const QString& stored, const QString& typed);

} // namespace login
