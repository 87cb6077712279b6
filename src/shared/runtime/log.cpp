#include "shared/runtime/log.h"

#include "domain/single_line_text.h"
#include "domain/utf8_prefix.h"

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

} // namespace

void logLine(std::string_view component, std::string_view message)
{
    static constexpr std::string_view kCut = "\u2026";
    // The line break is the one byte left over.
    constexpr std::size_t room = kMaxLogLineBytes - 1;
    // One line each: what a peer sent (a name, an id) cannot add lines or reorder this one.
    // Cut first, so a message of a megabyte is not cleaned whole only to be cut afterwards.
    const bool cutMessage = message.size() > room;
    const std::string shown = singleLineText(bytePrefix(message, room));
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
    logFile().write(line);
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
