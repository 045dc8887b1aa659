#pragma once
// Passwords that must be handed to a peer (the mail account's) are stored in a protected,
// reversible form: libsodium's crypto_secretbox under a key kept in the application home
// ("Secret.key", readable by its owner only, made on first use).
#include <QString>

namespace secret {

// The prefix that marks a protected value.
inline const QString kPrefix = QStringLiteral("sbox1:");

QString keyFilePath();

// Throws std::runtime_error when the key file cannot be made or read.
QString protect(const QString& plain);
// A value without the prefix is a plain value of older settings and comes back unchanged.
// Throws std::runtime_error when a protected value cannot be opened (other key, damaged text).
QString reveal(const QString& stored);
bool isProtected(const QString& stored);

} // namespace secret
