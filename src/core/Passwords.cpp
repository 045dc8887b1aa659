/*
 * Hashes operator passwords with libsodium and checks typed ones, choosing between hash and plain
 * comparison by the prefix of the stored value.
 */
#include "core/Passwords.h"

#include <sodium.h>
#include <stdexcept>

namespace login {

bool isHashed(const QString& stored) { return stored.startsWith(QStringLiteral("$argon2")); }

QString hashPassword(const QString& plain)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    // verifyPassword() must encode the typed text as UTF-8 too, or passwords with non-ASCII
    // characters would stop matching.
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), quint64(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    // The result is zero-terminated ASCII that carries its own salt and cost settings, so nothing
    // else needs storing.
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& stored, const QString& typed)
{
    if (!isHashed(stored))
        return stored == typed;
    if (sodium_init() < 0)
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray t = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), t.constData(), quint64(t.size())) == 0;
}

} // namespace login
