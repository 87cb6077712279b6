/*
 * Parses CSS selector text into chains of compounds and tests those chains against elements of an
 * HTML tree. Parsing either yields at least one chain, each with at least one compound, or throws
 * CssSelectorError at the first mistake. Matching begins with the rightmost compound on the
 * candidate element and then looks among its parents or previous siblings for the compounds to the
 * left. A query over many elements uses one Matcher, so what it learned about a shared ancestor is
 * reused for the next candidate.
 */
#include "shared/scraping/css_selector.h"

#include "shared/scraping/ascii_case.h"
#include "shared/scraping/html_document.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace bruneld {

namespace {

// How the left compound relates to the right one: a space, >, + and ~ in that order.
enum class Combinator { descendant, child, adjacent, sibling };

// exists is the bare [name]; the rest stand for =, ~=, |=, ^=, $= and *=.
enum class AttributeOp { exists, equals, word, dash, prefix, suffix, contains };

bool isCssSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Every byte from 0x80 up is accepted, so names in UTF-8 pass byte by byte. The cast matters where
// char is signed, since such bytes would be negative there.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || isAsciiDigit(c) || c == '-';
}

void appendUtf8(std::string &out, std::uint32_t cp)
{
    // Zero, surrogates and values past the last code point become U+FFFD, so an escape cannot put
    // invalid UTF-8 into a name.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Whitespace-separated tokens of an attribute value, as class and ~= see them.
bool hasToken(std::string_view list, std::string_view token)
{
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && isCssSpace(list[i]))
            ++i;
        std::size_t start = i;
        while (i < list.size() && !isCssSpace(list[i]))
            ++i;
        // Leading or trailing spaces leave an empty run at the end of the list; the length test
        // keeps it from matching an empty token.
        if (i > start && list.substr(start, i - start) == token)
            return true;
    }
    return false;
}

} // namespace

// One condition on one element. A default-made Simple is the universal selector, and a single
// negated flag is enough because :not() does not nest.
struct CssSelector::Simple
{
    enum class Kind { universal, type, id, className, attribute, firstChild, lastChild, nthChild };
    Kind kind = Kind::universal;
    bool negated = false;
    std::string name = {};  // type (lower case), id, class or attribute name (lower case)
    std::string value = {}; // attribute value
    AttributeOp op = AttributeOp::exists;
    std::int64_t a = 0; // :nth-child(an+b)
    std::int64_t b = 0;
};

// Conditions that must all hold for the same element: a.b#c has three parts.
struct CssSelector::Compound
{
    std::vector<Simple> parts;
};

// There is one combinator fewer than compounds: "ul > li a" gives ul, li, a with child,
// descendant.
struct CssSelector::Chain
{
    std::vector<Compound> compounds;     // left to right
    std::vector<Combinator> combinators; // combinators[i] joins compounds[i] and [i + 1]
};

namespace {

// A hand-written scanner over the selector text: one pass, no recursion except one level
// for :not(), so no input can make it loop or exhaust the stack.
class Parser
{
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    std::vector<CssSelector::Chain> parseList()
    {
        std::vector<CssSelector::Chain> chains;
        skipSpace();
        if (atEnd())
            fail("empty selector");
        while (true) {
            chains.push_back(parseChain());
            skipSpace();
            if (atEnd())
                break;
            if (peek() != ',')
                fail("unexpected character");
            ++m_pos;
            skipSpace();
            // Catches both "a," and "a,,b"; the second is reported at position 3, the second
            // comma.
            if (atEnd() || peek() == ',')
                fail("empty selector in a group");
        }
        return chains;
    }

private:
    using Simple = CssSelector::Simple;

    // The reported position counts bytes from 1, while m_pos counts from 0.
    [[noreturn]] void fail(std::string_view reason) const
    {
        throw CssSelectorError("Invalid selector \"" + std::string(m_text) + "\": " + std::string(reason)
                               + " at position " + std::to_string(m_pos + 1));
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Past the end this gives a null character, so callers can compare the next characters without
    // a bounds check. Loops that consume arbitrary text still test atEnd().
    char peek(std::size_t ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0'; }

    bool skipSpace()
    {
        std::size_t start = m_pos;
        while (!atEnd() && isCssSpace(peek()))
            ++m_pos;
        return m_pos > start;
    }

    CssSelector::Chain parseChain()
    {
        CssSelector::Chain chain;
        chain.compounds.push_back(parseCompound());
        while (true) {
            // Whitespace is a combinator only when another compound follows. Before a comma, the
            // end of the text or an explicit >, + or ~ it means nothing, so it is remembered here
            // and judged below.
            bool spaced = skipSpace();
            if (atEnd() || peek() == ',')
                break;
            Combinator combinator = Combinator::descendant;
            if (peek() == '>' || peek() == '+' || peek() == '~') {
                combinator = peek() == '>'   ? Combinator::child
                             : peek() == '+' ? Combinator::adjacent
                                             : Combinator::sibling;
                ++m_pos;
                skipSpace();
            } else if (!spaced) {
                // Two compounds need something between them: in "a*" the star follows directly and
                // is refused.
                fail("unexpected character");
            }
            // Checked before the next compound is added, so the index of a compound stays below
            // the limit. The Matcher's memo key depends on that, and so does its recursion depth.
            if (chain.compounds.size() >= CssSelector::maxCompoundsPerChain)
                fail("too many combinators");
            chain.combinators.push_back(combinator);
            chain.compounds.push_back(parseCompound());
        }
        return chain;
    }

    CssSelector::Compound parseCompound()
    {
        CssSelector::Compound compound;
        // A star or a tag name can only come first; after it, only conditions that begin with #,
        // ., [ or : belong to the same compound.
        if (peek() == '*') {
            ++m_pos;
            compound.parts.push_back(Simple{});
        } else if (startsIdentifier()) {
            compound.parts.push_back(Simple{.kind = Simple::Kind::type, .name = lowerAscii(parseIdentifier())});
        }
        while (!atEnd()) {
            char c = peek();
            if (c == '#' || c == '.' || c == '[') {
                compound.parts.push_back(parseSubclass());
            } else if (c == ':') {
                compound.parts.push_back(parsePseudo(true));
            } else {
                break;
            }
        }
        // Reached with no parts when a combinator has nothing after it, as in "a >", or when a
        // character cannot start a selector.
        if (compound.parts.empty())
            fail(atEnd() ? "selector expected" : "unexpected character");
        return compound;
    }

    // #id, .class or [attribute]
    Simple parseSubclass()
    {
        char c = peek();
        ++m_pos;
        if (c == '#' || c == '.') {
            if (!startsIdentifier())
                fail(c == '#' ? "id name expected" : "class name expected");
            // Ids and class names keep their case, unlike tag and attribute names, which are
            // lowered.
            return Simple{.kind = c == '#' ? Simple::Kind::id : Simple::Kind::className, .name = parseIdentifier()};
        }
        skipSpace();
        if (!startsIdentifier())
            fail("attribute name expected");
        Simple simple{.kind = Simple::Kind::attribute, .name = lowerAscii(parseIdentifier())};
        skipSpace();
        // With no operator, op keeps its default and only the presence of the attribute is tested.
        if (peek() == ']') {
            ++m_pos;
            return simple;
        }
        if (peek() == '=') {
            simple.op = AttributeOp::equals;
            ++m_pos;
        } else if (peek(1) == '=' && std::string_view("~|^$*").find(peek()) != std::string_view::npos
                   && peek() != '\0') {
            switch (peek()) {
            case '~':
                simple.op = AttributeOp::word;
                break;
            case '|':
                simple.op = AttributeOp::dash;
                break;
            case '^':
                simple.op = AttributeOp::prefix;
                break;
            case '$':
                simple.op = AttributeOp::suffix;
                break;
            default:
                simple.op = AttributeOp::contains;
                break;
            }
            m_pos += 2;
        } else {
            fail("attribute operator expected");
        }
        skipSpace();
        // An unquoted value must be an identifier: [width=a5] is accepted, but [width=5] needs
        // quotes.
        if (peek() == '"' || peek() == '\'')
            simple.value = parseString();
        else if (startsIdentifier())
            simple.value = parseIdentifier();
        else
            fail("attribute value expected");
        skipSpace();
        if (peek() != ']')
            fail("] expected");
        ++m_pos;
        return simple;
    }

    // Starts on the colon. allowNot is false while reading the argument of :not(), which limits
    // the mutual calls with parseNotArgument to one level.
    Simple parsePseudo(bool allowNot)
    {
        ++m_pos; // ':'
        if (peek() == ':')
            fail("pseudo-elements are not supported");
        if (!startsIdentifier())
            fail("pseudo-class name expected");
        std::string name = lowerAscii(parseIdentifier());
        if (name == "first-child")
            return Simple{.kind = Simple::Kind::firstChild};
        if (name == "last-child")
            return Simple{.kind = Simple::Kind::lastChild};
        // The two functional pseudo-classes need their bracket directly after the name; :nth-child
        // without one is refused here as well.
        if (peek() != '(' || (name != "nth-child" && name != "not"))
            fail("unsupported pseudo-class :" + name);
        ++m_pos;
        skipSpace();
        Simple simple;
        if (name == "nth-child") {
            simple = parseNth();
        } else {
            if (!allowNot)
                fail(":not() cannot be nested");
            simple = parseNotArgument();
            simple.negated = true;
        }
        skipSpace();
        if (peek() != ')')
            fail(") expected");
        ++m_pos;
        return simple;
    }

    // Takes exactly one simple condition. :not(.a.b) and :not(.a, .b) fail back in parsePseudo,
    // which expects the closing bracket next.
    Simple parseNotArgument()
    {
        char c = peek();
        if (c == '*') {
            ++m_pos;
            return Simple{};
        }
        if (startsIdentifier())
            return Simple{.kind = Simple::Kind::type, .name = lowerAscii(parseIdentifier())};
        if (c == '#' || c == '.' || c == '[')
            return parseSubclass();
        if (c == ':')
            return parsePseudo(false);
        fail("simple selector expected in :not()");
    }

    // an+b, odd, even; values saturate far beyond any sibling count.
    Simple parseNth()
    {
        Simple simple{.kind = Simple::Kind::nthChild};
        // A leading n or minus sign belongs to the an+b form, as in "n" or "-n+3", although both
        // could also start an identifier. Other words can only be odd or even.
        if (startsIdentifier() && !(peek() == 'n' || peek() == 'N' || peek() == '-')) {
            std::string word = lowerAscii(parseIdentifier());
            if (word != "odd" && word != "even")
                fail("an+b expected");
            simple.a = 2;
            simple.b = word == "odd" ? 1 : 0;
            return simple;
        }
        std::int64_t sign = 1;
        if (peek() == '+' || peek() == '-') {
            sign = peek() == '-' ? -1 : 1;
            ++m_pos;
        }
        std::optional<std::int64_t> digits = parseDigits();
        if (peek() == 'n' || peek() == 'N') {
            ++m_pos;
            // A missing number before n counts as 1: "n" gives a = 1 and "-n+3" gives a = -1, b =
            // 3.
            simple.a = sign * digits.value_or(1);
            skipSpace();
            if (peek() == '+' || peek() == '-') {
                std::int64_t bSign = peek() == '-' ? -1 : 1;
                ++m_pos;
                skipSpace();
                std::optional<std::int64_t> b = parseDigits();
                if (!b)
                    fail("number expected after the sign");
                simple.b = bSign * *b;
            }
        } else {
            if (!digits)
                fail("an+b expected");
            // A plain number leaves a at 0, so :nth-child(3) matches position 3 alone.
            simple.b = sign * *digits;
        }
        return simple;
    }

    // Empty when no digit is there, which lets parseNth tell "n" (a is 1) from "0n" (a is 0).
    std::optional<std::int64_t> parseDigits()
    {
        if (!isAsciiDigit(peek()))
            return std::nullopt;
        std::int64_t value = 0;
        while (isAsciiDigit(peek())) {
            // Clamped at every digit, so the product cannot overflow however long the number is:
            // 9999999999 ends as 1000000000.
            value = std::min<std::int64_t>(value * 10 + (peek() - '0'), 1'000'000'000);
            ++m_pos;
        }
        return value;
    }

    // A backslash at the end of the text or before a line break starts no escape.
    bool startsEscape(std::size_t at) const
    {
        return at < m_text.size() && m_text[at] == '\\' && at + 1 < m_text.size() && m_text[at + 1] != '\n'
               && m_text[at + 1] != '\r' && m_text[at + 1] != '\f';
    }

    // A single minus sign needs a letter, underscore, non-ASCII byte or escape after it, while two
    // of them are enough alone: "-a" and "--" start an identifier, "-5" does not.
    bool startsIdentifier() const
    {
        std::size_t at = m_pos;
        if (at < m_text.size() && m_text[at] == '-') {
            ++at;
            if (at < m_text.size() && m_text[at] == '-')
                return true;
        }
        return at < m_text.size() && (isNameStart(m_text[at]) || startsEscape(at));
    }

    // Expects m_pos on a backslash that has a character after it; both callers check this first.
    void parseEscape(std::string &out)
    {
        ++m_pos; // backslash
        if (isHexDigit(peek())) {
            std::uint32_t cp = 0;
            // At most six digits are read, so the value fits in 32 bits; a seventh digit is
            // ordinary text.
            for (int i = 0; i < 6 && isHexDigit(peek()); ++i, ++m_pos) {
                char c = asciiLower(peek());
                cp = cp * 16 + static_cast<std::uint32_t>(isAsciiDigit(c) ? c - '0' : c - 'a' + 10);
            }
            appendUtf8(out, cp);
            // One whitespace character after the digits ends the escape and is dropped, with CR LF
            // taken as one. So "\41 b" reads as "Ab"; without the space the b would be a third hex
            // digit.
            if (peek() == '\r' && peek(1) == '\n')
                m_pos += 2;
            else if (isCssSpace(peek()))
                ++m_pos;
            return;
        }
        // Any other character stands for itself; keep a multi-byte character whole.
        out += peek();
        ++m_pos;
        while (!atEnd() && (static_cast<unsigned char>(peek()) & 0xC0) == 0x80) {
            out += peek();
            ++m_pos;
        }
    }

    // Returns the name with its escapes resolved. It does not check how the name starts, so
    // callers ask startsIdentifier() first; otherwise "5a" would be taken, or an empty name
    // returned.
    std::string parseIdentifier()
    {
        std::string out;
        while (!atEnd()) {
            if (isNameChar(peek())) {
                out += peek();
                ++m_pos;
            } else if (startsEscape(m_pos)) {
                parseEscape(out);
            } else {
                break;
            }
        }
        return out;
    }

    // Starts on the opening quote and ends after the same kind of quote, so the other kind may
    // stand inside unescaped.
    std::string parseString()
    {
        char quote = peek();
        ++m_pos;
        std::string out;
        while (true) {
            if (atEnd())
                fail("unterminated string");
            char c = peek();
            if (c == quote) {
                ++m_pos;
                return out;
            }
            if (c == '\n' || c == '\r' || c == '\f')
                fail("line break in a string");
            if (c == '\\') {
                if (m_pos + 1 >= m_text.size())
                    fail("unterminated string");
                char next = peek(1);
                // A backslash before a line break continues the string on the next line and adds
                // nothing to the value; CR LF after it counts as one break, hence three bytes.
                if (next == '\n' || next == '\f') {
                    m_pos += 2;
                } else if (next == '\r') {
                    m_pos += peek(2) == '\n' ? 3 : 2;
                } else {
                    parseEscape(out);
                }
                continue;
            }
            out += c;
            ++m_pos;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

bool matchesAttribute(const CssSelector::Simple &simple, const HtmlElement &element)
{
    // The name was lowered by the parser, while values are compared with their case.
    const std::string *actual = element.attribute(simple.name);
    if (!actual)
        return false;
    const std::string &value = simple.value;
    switch (simple.op) {
    case AttributeOp::exists:
        return true;
    case AttributeOp::equals:
        return *actual == value;
    case AttributeOp::word:
        // A value that is empty or holds whitespace can never be a single token, so it matches
        // nothing.
        return !value.empty() && std::none_of(value.begin(), value.end(), isCssSpace) && hasToken(*actual, value);
    case AttributeOp::dash:
        // For the value "en" this accepts "en" and "en-US" but not "english". The size test comes
        // first so that the index after the prefix is valid.
        return *actual == value
               || (actual->size() > value.size() && actual->starts_with(value) && (*actual)[value.size()] == '-');
    case AttributeOp::prefix:
        // Every string starts with, ends with and contains the empty string; the empty test makes
        // these three operators match nothing instead.
        return !value.empty() && actual->starts_with(value);
    case AttributeOp::suffix:
        return !value.empty() && actual->ends_with(value);
    case AttributeOp::contains:
        return !value.empty() && actual->find(value) != std::string::npos;
    }
    return false;
}

// Asks whether position equals a*n + b for some n of zero or more. With a = -1, b = 3, position 2
// gives diff -1 and n = 1, a match; position 4 gives n = -1 and is refused.
bool matchesNth(std::int64_t a, std::int64_t b, std::int64_t position)
{
    // Handled apart because the remainder and the division below would divide by zero.
    if (a == 0)
        return position == b;
    std::int64_t diff = position - b;
    return diff % a == 0 && diff / a >= 0;
}

// Judges the condition without its negation, which matchesCompound applies afterwards.
bool matchesSimplePositive(const CssSelector::Simple &simple, const HtmlElement &element)
{
    using Kind = CssSelector::Simple::Kind;
    switch (simple.kind) {
    case Kind::universal:
        return true;
    case Kind::type:
        // simple.name is already lower case and is compared as it is, so the element's tag name
        // has to be lower case too.
        return element.tagName() == simple.name;
    case Kind::id: {
        const std::string *id = element.attribute("id");
        return id && *id == simple.name;
    }
    case Kind::className: {
        const std::string *classes = element.attribute("class");
        return classes && hasToken(*classes, simple.name);
    }
    case Kind::attribute:
        return matchesAttribute(simple, element);
    case Kind::firstChild:
        return element.indexInParent() == 0;
    case Kind::lastChild:
        return element.indexInParent() + 1 == element.siblingCount();
    case Kind::nthChild:
        // indexInParent() counts from 0, positions in :nth-child() from 1.
        return matchesNth(simple.a, simple.b, static_cast<std::int64_t>(element.indexInParent()) + 1);
    }
    return false;
}

bool matchesCompound(const CssSelector::Compound &compound, const HtmlElement &element)
{
    // Comparing with negated flips the result for :not(): a part passes when the plain test and
    // the flag differ.
    return std::all_of(compound.parts.begin(), compound.parts.end(),
                       [&](const auto &simple) { return matchesSimplePositive(simple, element) != simple.negated; });
}

} // namespace

// Matches chains right to left. Results per (element, compound) are remembered for one query,
// so descendant and sibling combinators cost polynomial time whatever the selector.
class CssSelector::Matcher
{
public:
    explicit Matcher(const std::vector<Chain> &chains) : m_chains(chains) {}

    bool matches(const HtmlElement &element)
    {
        // Chains are the comma-separated alternatives, so one that fits is enough.
        for (std::size_t c = 0; c < m_chains.size(); ++c) {
            if (matchAt(c, m_chains[c].compounds.size() - 1, element))
                return true;
        }
        return false;
    }

private:
    // True when the element fits compound k and the compounds to its left can be placed around it.
    // Each call lowers k by one, so the depth is bounded by the length of the chain, not by the
    // tree.
    bool matchAt(std::size_t c, std::size_t k, const HtmlElement &element)
    {
        const Chain &chain = m_chains[c];
        if (!matchesCompound(chain.compounds[k], element))
            return false;
        if (k == 0)
            return true;
        // Packs element, chain and compound into one number: c stays below the chain count and k
        // below maxCompoundsPerChain, so different triples get different keys as long as order()
        // differs between elements.
        const std::uint64_t key =
            (static_cast<std::uint64_t>(element.order()) * m_chains.size() + c) * maxCompoundsPerChain + k;
        if (auto it = m_memo.find(key); it != m_memo.end())
            return it->second;
        bool result = false;
        switch (chain.combinators[k - 1]) {
        case Combinator::descendant:
            // Tries every ancestor, not just the nearest that fits. For "a > b c", the closest b
            // around c may have another parent while a b further out sits directly in an a.
            for (const HtmlElement *p = element.parent(); p && !result; p = p->parent())
                result = matchAt(c, k - 1, *p);
            break;
        case Combinator::child:
            result = element.parent() && matchAt(c, k - 1, *element.parent());
            break;
        case Combinator::adjacent:
            result = element.previousSibling() && matchAt(c, k - 1, *element.previousSibling());
            break;
        case Combinator::sibling:
            for (const HtmlElement *s = element.previousSibling(); s && !result; s = s->previousSibling())
                result = matchAt(c, k - 1, *s);
            break;
        }
        // Failures are stored too; they save the most, since a failed search has walked all
        // ancestors or siblings.
        m_memo.emplace(key, result);
        return result;
    }

    // Only a reference: the selector's chains must outlive the matcher, as they do within one
    // query.
    const std::vector<Chain> &m_chains;
    std::unordered_map<std::uint64_t, bool> m_memo;
};

// Defined here because Chain is complete only in this file, and a vector of it cannot be destroyed
// or moved before that. A default-made selector has no chains and matches nothing.
CssSelector::CssSelector() = default;
CssSelector::CssSelector(CssSelector &&) noexcept = default;
CssSelector &CssSelector::operator=(CssSelector &&) noexcept = default;
CssSelector::~CssSelector() = default;

CssSelector CssSelector::parse(std::string_view text)
{
    CssSelector selector;
    // The parser's view of the text is needed only during this call; names and values are copied
    // into the chains.
    selector.m_chains = Parser(text).parseList();
    return selector;
}

bool CssSelector::matches(const HtmlElement &element) const
{
    // Builds a new memo each time, so selectFirst or selectAll is cheaper for testing many
    // elements.
    return Matcher(m_chains).matches(element);
}

// Returns the first match in the order of the span, or null when there is none.
const HtmlElement *CssSelector::selectFirst(std::span<const HtmlElement *const> elements) const
{
    Matcher matcher(m_chains);
    for (const HtmlElement *element : elements) {
        if (matcher.matches(*element))
            return element;
    }
    return nullptr;
}

// Keeps the order of the span. The pointers are the caller's own, so they are valid only as long
// as those elements are.
std::vector<const HtmlElement *> CssSelector::selectAll(std::span<const HtmlElement *const> elements) const
{
    Matcher matcher(m_chains);
    std::vector<const HtmlElement *> found;
    for (const HtmlElement *element : elements) {
        if (matcher.matches(*element))
            found.push_back(element);
    }
    return found;
}

} // namespace bruneld
