/*
 * Seals short texts with libsodium's secretbox and opens them again under one key held in a file.
 * protect and reveal each load the key into a stack buffer, use it for a single call and wipe it;
 * loadKey makes the file on first use. The stored text is the prefix followed by the base64 of
 * nonce, authentication tag and ciphertext, so all that is needed besides the key travels with the
 * value. Failures reach the caller as std::runtime_error.
 */
#include "core/backup/SecretBox.h"

#include "platform/AppHome.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace secret {

namespace {

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

void initSodium()
{
    // The result is kept beside the once flag, so after a failed initialisation later calls throw
    // as well. sodium_init returns 1 when the library is already set up, hence the test for 0 or
    // more.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    if (!ok)
        fail(QStringLiteral("无法初始化加密库。"));
}

// Loops because read may deliver fewer bytes than asked. End of file counts as success with got
// below size, so the caller has to compare got itself.
bool readAll(int fd, unsigned char* buf, size_t size, size_t* got)
{
    *got = 0;
    while (*got < size) {
        const ssize_t n = ::read(fd, buf + *got, size - *got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        *got += size_t(n);
    }
    return true;
}

// Reads the key, making it when the file does not exist yet. An existing file of the wrong size
// is never replaced: values protected under it would be lost.
void loadKey(unsigned char key[crypto_secretbox_KEYBYTES])
{
    initSodium();
    const QByteArray path = QFile::encodeName(keyFilePath());
    // O_EXCL joins the existence test and the creation in one step: a file already there gives
    // EEXIST and is left untouched.
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        crypto_secretbox_keygen(key);
        size_t done = 0;
        while (done < crypto_secretbox_KEYBYTES) {
            const ssize_t n = ::write(fd, key + done, crypto_secretbox_KEYBYTES - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        // Synced before the key is used, since a value sealed under a key that did not reach the
        // disk could not be opened again.
        const bool ok = done == crypto_secretbox_KEYBYTES && ::fsync(fd) == 0;
        ::close(fd);
        // A partly written file must go, or the next call would find it, see the wrong size and
        // refuse it.
        if (!ok) {
            ::unlink(path.constData());
            sodium_memzero(key, crypto_secretbox_KEYBYTES);
            fail(QStringLiteral("无法写入密钥文件：") + keyFilePath());
        }
        return;
    }
    if (errno != EEXIST)
        fail(QStringLiteral("无法创建密钥文件：") + keyFilePath() + QStringLiteral("（") + QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("）"));
    fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("无法读取密钥文件：") + keyFilePath() + QStringLiteral("（") + QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("）"));
    // Trying for one byte past the key detects a file that is too long: 33 bytes give got 32 and
    // more 1, which is refused just like a short file.
    unsigned char extra;
    size_t got = 0, more = 0;
    const bool ok = readAll(fd, key, crypto_secretbox_KEYBYTES, &got) && readAll(fd, &extra, 1, &more);
    ::close(fd);
    if (!ok || got != crypto_secretbox_KEYBYTES || more != 0) {
        sodium_memzero(key, crypto_secretbox_KEYBYTES);
        fail(QStringLiteral("密钥文件已损坏：") + keyFilePath());
    }
}

} // namespace

QString keyFilePath() { return apphome::path(QStringLiteral("Secret.key")); }

bool isProtected(const QString& stored) { return stored.startsWith(kPrefix); }

QString protect(const QString& plain)
{
    unsigned char key[crypto_secretbox_KEYBYTES];
    loadKey(key);
    const QByteArray message = plain.toUtf8();
    // Room for 24 bytes of nonce, 16 of tag and the message: a password of 10 bytes makes a box of
    // 50, or 68 base64 characters.
    QByteArray box(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A fresh nonce for each call is what secretbox requires under a reused key; it also makes
    // equal passwords give different stored texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.constData()),
                          quint64(message.size()), nonce, key);
    sodium_memzero(key, sizeof key);
    return kPrefix + QString::fromLatin1(box.toBase64());
}

QString reveal(const QString& stored)
{
    if (!isProtected(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead = qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Below 40 bytes there is no room for nonce and tag, and the size of plain would turn
    // negative. Exactly 40 is an empty text and passes.
    if (!decoded || decoded.decoded.size() < overhead)
        fail(QStringLiteral("保存的密码已损坏。"));
    unsigned char key[crypto_secretbox_KEYBYTES];
    loadKey(key);
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    QByteArray plain(decoded.decoded.size() - overhead, Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                              quint64(decoded.decoded.size() - qsizetype(crypto_secretbox_NONCEBYTES)), nonce, key);
    // Wiped before rc is looked at, because fail throws and would leave the key on the stack.
    sodium_memzero(key, sizeof key);
    if (rc != 0)
        fail(QStringLiteral("保存的密码无法解密（密钥文件不符或内容已损坏）。"));
    return QString::fromUtf8(plain);
}

} // namespace secret
