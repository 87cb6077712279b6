#pragma once

// A message's encoded text kept as shared pieces read in order, so a large text put together
// from parts kept elsewhere (encoded profiles, icon data) is never copied into one string on
// its way to the channel.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace bruneld {

struct EncodedText
{
    std::vector<std::shared_ptr<const std::string>> pieces;

    void append(std::shared_ptr<const std::string> piece)
    {
        if (piece && !piece->empty())
            pieces.push_back(std::move(piece));
    }
    void append(std::string text) { append(std::make_shared<const std::string>(std::move(text))); }

    std::size_t size() const
    {
        std::size_t total = 0;
        for (const auto &piece : pieces)
            total += piece->size();
        return total;
    }

    std::string joined() const
    {
        std::string text;
        text.reserve(size());
        for (const auto &piece : pieces)
            text += *piece;
        return text;
    }
};

} // namespace bruneld
