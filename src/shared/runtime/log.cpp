#include "shared/runtime/log.h"

#include "domain/single_line_text.h"
#include "domain/utf8_prefix.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <cstdio>
#include <mutex>
#include <string>

namespace bruneld {

namespace {

struct LogFile
{
    std::string path;
    std::size_t maxBytes = 0;
    std::FILE *file = nullptr;
    std::size_t size = 0;

    bool open()
    {
        file = std::fopen(path.c_str(), "ab");
        if (!file)
            return false;
        std::fseek(file, 0, SEEK_END);
        const long at = std::ftell(file);
        size = at > 0 ? std::size_t(at) : 0;
        return true;
    }
    void close()
    {
        if (file)
            std::fclose(file);
        file = nullptr;
    }
    void write(const std::string &line)
    {
        if (!file)
            return;
        if (size > 0 && size + line.size() + 1 > maxBytes) {
            close();
            const QString current = QFile::decodeName(path.c_str());
            const QString older = current + QStringLiteral(".1");
            QFile::remove(older);
            QFile::rename(current, older);
            if (!open())
                return;
        }
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fflush(file);
        size += line.size() + 1;
    }
};

std::mutex &logMutex()
{
    static std::mutex mutex;
    return mutex;
}
LogSink &logSink()
{
    static LogSink sink;
    return sink;
}
LogFile &logFile()
{
    static LogFile file;
    return file;
}

// At most `bytes` bytes of UTF-8 text, never cutting a character in two.
std::string_view bytePrefix(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    // Back to the start of the character the cut falls in (at most three continuation bytes).
    for (int i = 0; i < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++i)
        --end;
    return text.substr(0, end);
}

// The length of the valid UTF-8 character at text[at], 0 when the bytes there are none.
std::size_t utf8Length(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned first = byte(at);
    if (first < 0x80)
        return 1;
    const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        const unsigned b = byte(i);
        return b >= low && b <= high;
    };
    if (first >= 0xC2 && first <= 0xDF)
        return continuation(at + 1) ? 2 : 0;
    if (first >= 0xE0 && first <= 0xEF) {
        // No overlong forms, no surrogates.
        const unsigned low = first == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = first == 0xED ? 0x9F : 0xBF;
        return continuation(at + 1, low, high) && continuation(at + 2) ? 3 : 0;
    }
    if (first >= 0xF0 && first <= 0xF4) {
        const unsigned low = first == 0xF0 ? 0x90 : 0x80;
        const unsigned high = first == 0xF4 ? 0x8F : 0xBF;
        return continuation(at + 1, low, high) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
    }
    return 0;
}

// Bytes that are no UTF-8 written as \xNN, so the log stays text a person (and grep) can read.
std::string escapedUtf8(std::string text)
{
    std::string result;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8Length(text, at);
        if (length > 0) {
            at += length;
            continue;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(text[at]);
        result.append(text, kept, at - kept);
        result += "\\x";
        result += kHex[byte >> 4];
        result += kHex[byte & 0xF];
        kept = ++at;
    }
    if (kept == 0)
        return text;
    result.append(text, kept);
    return result;
}

// "2026-12-18 09:30:05.123 ": the local time each line of the log file begins with.
std::string timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toStdString();
}

} // namespace

void logLine(std::string_view component, std::string_view message)
{
    static constexpr std::string_view kCut = "\u2026";
    // The line break is the one byte left over, and the log file's lines begin with the time.
    constexpr std::size_t room = kMaxLogLineBytes - 1 - kLogTimeStampBytes;
    // One line each: what a peer sent (a name, an id) cannot add lines or reorder this one.
    // Cut first, so a message of a megabyte is not cleaned whole only to be cut afterwards.
    const bool cutMessage = message.size() > room;
    const std::string shown = escapedUtf8(singleLineText(bytePrefix(message, room)));
    std::string line;
    line.reserve(component.size() + shown.size() + 3);
    line += '[';
    line += component;
    line += "] ";
    line += shown;
    if (cutMessage || line.size() > room) {
        line.resize(bytePrefix(line, room - kCut.size()).size());
        line += kCut;
    }
    std::lock_guard lock(logMutex());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (logFile().file)
        logFile().write(timeStamp() + line);
    if (logSink())
        logSink()(line);
}

std::string logQuote(std::string_view text, std::size_t maxCharacters)
{
    const std::string_view kept = utf8Prefix(text, maxCharacters);
    return kept.size() < text.size() ? std::string(kept) + "\u2026" : std::string(text);
}

bool setLogFile(const std::string &path, std::size_t maxBytes)
{
    std::lock_guard lock(logMutex());
    LogFile &file = logFile();
    file.close();
    file.path = path;
    file.maxBytes = maxBytes;
    return path.empty() || file.open();
}

void setLogSink(LogSink sink)
{
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

} // namespace bruneld
