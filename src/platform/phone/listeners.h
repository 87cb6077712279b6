#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace bruneld {

// Keeps a listener registered while it lives; destroying it unregisters.
class ListenerToken
{
public:
    virtual ~ListenerToken() = default;
};

// The listeners of one platform event. Tokens may outlive the list (they then do nothing),
// and a listener may drop its own or another's token while being called.
template <typename... Args>
class Listeners
{
public:
    using Callback = std::function<void(Args...)>;

    [[nodiscard]] std::unique_ptr<ListenerToken> add(Callback callback)
    {
        const std::uint64_t id = m_next++;
        (*m_entries)[id] = std::make_shared<Callback>(std::move(callback));
        return std::make_unique<Token>(m_entries, id);
    }

    void notify(Args... args) const
    {
        // A copy, so a listener that registers or unregisters does not disturb the walk.
        const auto entries = *m_entries;
        for (const auto &[id, callback] : entries)
            if (m_entries->count(id))
                (*callback)(args...);
    }

    bool empty() const { return m_entries->empty(); }

private:
    using Entries = std::map<std::uint64_t, std::shared_ptr<Callback>>;

    class Token final : public ListenerToken
    {
    public:
        Token(std::weak_ptr<Entries> entries, std::uint64_t id) : m_entries(std::move(entries)), m_id(id) {}
        ~Token() override
        {
            if (auto entries = m_entries.lock())
                entries->erase(m_id);
        }

    private:
        std::weak_ptr<Entries> m_entries;
        std::uint64_t m_id;
    };

    std::shared_ptr<Entries> m_entries = std::make_shared<Entries>();
    std::uint64_t m_next = 0;
};

} // namespace bruneld
