#pragma once

// A CSS selector matcher over HtmlDocument trees. Supported: type, universal, #id, .class
// (case-sensitive), attribute presence and the =, ~=, |=, ^=, $=, *= forms, the descendant,
// child (>), adjacent (+) and general (~) sibling combinators, comma groups, :first-child,
// :last-child, :nth-child(an+b) and :not() of one simple selector. Anything else is rejected.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

class HtmlElement;

class CssSelectorError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class CssSelector final
{
public:
    // More compound selectors in one chain than this are refused, which bounds the depth
    // of matching.
    static constexpr std::size_t maxCompoundsPerChain = 64;

    // Throws CssSelectorError with a readable reason for anything it does not accept.
    static CssSelector parse(std::string_view text);

    bool matches(const HtmlElement &element) const;

    // Among the given elements (e.g. HtmlDocument::elements() or HtmlElement::descendants()),
    // the first / all that match, in the given order.
    const HtmlElement *selectFirst(std::span<const HtmlElement *const> elements) const;
    std::vector<const HtmlElement *> selectAll(std::span<const HtmlElement *const> elements) const;

    struct Simple;
    struct Compound;
    struct Chain;

    CssSelector(CssSelector &&) noexcept;
    CssSelector &operator=(CssSelector &&) noexcept;
    ~CssSelector();

private:
    CssSelector();
    class Matcher;
    std::vector<Chain> m_chains;
};

} // namespace bruneld
