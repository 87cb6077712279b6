#pragma once

// The local icon files the profileSync body inlines, read and encoded once: an entry is used
// again while its file keeps its size and modification time, and the oldest entries go when the
// encoded texts pass maxBytes. One thread at a time.

#include <QDateTime>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

class IconCache final
{
public:
    static constexpr std::size_t defaultMaxBytes = 64 * 1024 * 1024;

    explicit IconCache(std::size_t maxBytes = defaultMaxBytes) : m_maxBytes(maxBytes) {}

    // "data:<type>;base64,<bytes>" for a local image of at most maxInlineIconBytes; nullopt (with
    // a log line for a large or unreadable file, once per version of the file) otherwise.
    std::optional<std::string> dataUri(std::string_view trimmedPath);
    // The same, shared: the same object while the file stays as it was, so a caller that kept
    // it can tell an unchanged icon by identity; null where dataUri gives nullopt.
    std::shared_ptr<const std::string> sharedDataUri(std::string_view trimmedPath);

    std::size_t size() const { return m_entries.size(); }

private:
    // The tests' reads of the inner parts.
    friend struct IconCacheParts;
    // How often a file was opened and read.
    std::int64_t fileReads() const { return m_fileReads; }

    struct Entry
    {
        std::int64_t fileSize = 0;
        QDateTime modified;
        std::shared_ptr<const std::string> uri;
        std::list<std::string>::iterator age;
    };

    void drop(std::map<std::string, Entry, std::less<>>::iterator entry);
    std::size_t costOf(const Entry &entry) const;

    std::size_t m_maxBytes;
    std::size_t m_bytes = 0;
    std::int64_t m_fileReads = 0;
    std::map<std::string, Entry, std::less<>> m_entries;
    std::list<std::string> m_ages; // least recently used first
};

} // namespace bruneld
