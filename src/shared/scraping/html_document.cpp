#include "shared/scraping/html_document.h"

#include "shared/scraping/ascii_case.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace bruneld {

namespace {

// gumbo frees its tree recursively, which a deeply nested page turns into a stack overflow.
// Every allocation is tracked instead and the leftovers are freed in one flat sweep.
struct AllocationTracker
{
    std::unordered_set<void *> live;

    static void *allocate(void *userdata, size_t size)
    {
        void *block = std::malloc(size == 0 ? 1 : size);
        if (!block)
            std::abort(); // gumbo cannot recover from a failed allocation either
        static_cast<AllocationTracker *>(userdata)->live.insert(block);
        return block;
    }

    static void deallocate(void *userdata, void *block)
    {
        if (!block)
            return;
        static_cast<AllocationTracker *>(userdata)->live.erase(block);
        std::free(block);
    }

    ~AllocationTracker()
    {
        for (void *block : live)
            std::free(block);
    }
};

std::string elementName(const GumboElement &element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    if (piece.data == nullptr || piece.length == 0)
        return {};
    gumbo_tag_from_original_text(&piece);
    return lowerAscii(std::string_view(piece.data, piece.length));
}

// gumbo walks every open element for each start tag it meets (scope checks), so a page nested
// far deeper than any real one costs the square of its depth: 50,000 levels take seconds. The
// page is read up to the tag where that walking, as the page's own tags tell it, would pass
// this many steps; real pages stay far below it.
constexpr std::size_t kMaxNestingSteps = 32'000'000;

bool isHtmlTagNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Elements that never stay open: void elements and those the next sibling closes.
bool htmlStaysOpen(std::string_view name)
{
    static const std::unordered_set<std::string_view> closed{
        "area",   "base",  "br",    "col",    "embed", "hr", "img", "input", "link",   "meta",     "param",
        "source", "track", "wbr",   "keygen", "p",     "li", "dt",  "dd",    "option", "optgroup", "tr",
        "td",     "th",    "thead", "tbody",  "tfoot", "rb", "rt",  "rp",    "rtc",    "colgroup"};
    return !closed.contains(name);
}

// Whose text runs to their own end tag, markup or not.
bool htmlHoldsRawText(std::string_view name)
{
    return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp"
           || name == "iframe" || name == "noembed" || name == "noframes" || name == "noscript";
}

bool isHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Where a tag whose name ends at `from` ends (its '>'), or npos: read as gumbo reads attributes,
// so that a '>' or markup inside a quoted value neither ends the tag nor counts as tags.
std::size_t htmlTagEnd(std::string_view html, std::size_t from)
{
    enum class At { beforeName, name, afterName, beforeValue, unquoted };
    At state = At::beforeName;
    for (std::size_t i = from; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '>')
            return i;
        switch (state) {
        case At::beforeName:
            if (!isHtmlSpace(c) && c != '/')
                state = At::name; // '=' here starts a name
            break;
        case At::name:
            state = c == '=' ? At::beforeValue : isHtmlSpace(c) ? At::afterName : c == '/' ? At::beforeName : At::name;
            break;
        case At::afterName:
            if (c == '=')
                state = At::beforeValue;
            else if (c == '/')
                state = At::beforeName;
            else if (!isHtmlSpace(c))
                state = At::name;
            break;
        case At::beforeValue:
            if (c == '"' || c == '\'') {
                i = html.find(c, i + 1);
                if (i == std::string_view::npos)
                    return i;
                state = At::beforeName; // what follows a quoted value reads as before a name
            } else if (!isHtmlSpace(c)) {
                state = At::unquoted;
            }
            break;
        case At::unquoted:
            if (isHtmlSpace(c))
                state = At::beforeName;
            break;
        }
    }
    return std::string_view::npos;
}

// How much of the page gumbo is given: all of it, unless its nesting passes kMaxNestingSteps.
std::size_t htmlReadableLength(std::string_view page)
{
    // Names match in any case, and so do the end tags of raw text.
    const std::string lower = lowerAscii(page);
    const std::string_view html = lower;
    std::unordered_map<std::string_view, std::size_t> open; // per name, as far as end tags tell
    std::size_t depth = 0;
    std::size_t foreign = 0; // open svg and math: there "/>" closes an element
    std::size_t steps = 0;
    std::size_t at = html.find('<');
    while (at != std::string_view::npos && at + 1 < html.size()) {
        const std::size_t tagStart = at;
        if (html.compare(at, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", at + 4);
            if (end == std::string_view::npos)
                break;
            at = html.find('<', end + 3);
            continue;
        }
        const bool closing = html[at + 1] == '/';
        std::size_t nameStart = at + (closing ? 2 : 1);
        if (nameStart >= html.size() || !isHtmlTagNameStart(html[nameStart])) {
            at = html.find('<', at + 1);
            continue;
        }
        std::size_t nameEnd = nameStart;
        while (nameEnd < html.size() && html[nameEnd] != '>' && html[nameEnd] != '/' && !isHtmlSpace(html[nameEnd]))
            ++nameEnd;
        const std::string_view name = html.substr(nameStart, nameEnd - nameStart);
        const std::size_t tagEnd = htmlTagEnd(html, nameEnd);
        if (tagEnd == std::string_view::npos)
            break;
        if (closing) {
            if (auto known = open.find(name); known != open.end() && known->second > 0) {
                --known->second;
                --depth;
                if ((name == "svg" || name == "math") && foreign > 0)
                    --foreign;
            }
            at = html.find('<', tagEnd + 1);
            continue;
        }
        steps += depth;
        if (steps > kMaxNestingSteps)
            return tagStart;
        const bool selfClosed = html[tagEnd - 1] == '/';
        if (name == "plaintext")
            break; // the rest is text
        if (htmlHoldsRawText(name)) {
            const std::size_t end = html.find("</" + std::string(name), tagEnd + 1);
            if (end == std::string_view::npos)
                break;
            at = html.find('<', end + 2);
            continue;
        }
        if (htmlStaysOpen(name) && !(selfClosed && (foreign > 0 || name == "svg" || name == "math"))) {
            ++open[name];
            ++depth;
            if (name == "svg" || name == "math")
                ++foreign;
        }
        at = html.find('<', tagEnd + 1);
    }
    return html.size();
}

} // namespace

struct HtmlDocumentBuilder
{
    HtmlDocument &document;

    HtmlElement *open(const GumboNode &node, HtmlElement *parent)
    {
        auto element = std::make_unique<HtmlElement>();
        HtmlElement *raw = element.get();
        raw->m_document = &document;
        raw->m_tagName = elementName(node.v.element);
        const GumboVector &attributes = node.v.element.attributes;
        raw->m_attributes.reserve(attributes.length);
        for (unsigned i = 0; i < attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(attributes.data[i]);
            std::string name = lowerAscii(attribute->name);
            // The first of two same-named attributes wins, as in a browser.
            if (!raw->attribute(name))
                raw->m_attributes.emplace_back(std::move(name), attribute->value);
        }
        raw->m_parent = parent;
        raw->m_order = document.m_elements.size();
        raw->m_textBegin = document.m_texts.size();
        if (parent) {
            raw->m_indexInParent = parent->m_children.size();
            parent->m_children.push_back(raw);
        }
        document.m_elements.push_back(std::move(element));
        document.m_order.push_back(raw);
        return raw;
    }

    void close(HtmlElement *element)
    {
        element->m_subtreeEnd = document.m_elements.size();
        element->m_textEnd = document.m_texts.size();
    }

    // Walks the parser's tree without recursion: pages nest as deep as they like.
    void build(const GumboNode &root)
    {
        struct Frame
        {
            const GumboNode *node;
            HtmlElement *element;
            unsigned next;
        };
        std::vector<Frame> stack;
        stack.push_back({&root, open(root, nullptr), 0});
        while (!stack.empty()) {
            Frame &frame = stack.back();
            const GumboVector &children = frame.node->v.element.children;
            if (frame.next >= children.length) {
                close(frame.element);
                stack.pop_back();
                continue;
            }
            const auto *child = static_cast<const GumboNode *>(children.data[frame.next++]);
            switch (child->type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                HtmlElement *parent = frame.element;
                stack.push_back({child, open(*child, parent), 0});
                break;
            }
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                document.m_texts.emplace_back(child->v.text.text);
                break;
            default:
                break;
            }
        }
    }
};

const std::string *HtmlElement::attribute(std::string_view name) const
{
    for (const auto &[key, value] : m_attributes) {
        if (key.size() == name.size()
            && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return a == asciiLower(b); }))
            return &value;
    }
    return nullptr;
}

std::string HtmlElement::attributeOr(std::string_view name) const
{
    const std::string *value = attribute(name);
    return value ? *value : std::string();
}

std::size_t HtmlElement::siblingCount() const
{
    return m_parent ? m_parent->m_children.size() : 1;
}

const HtmlElement *HtmlElement::previousSibling() const
{
    if (!m_parent || m_indexInParent == 0)
        return nullptr;
    return m_parent->m_children[m_indexInParent - 1];
}

std::span<const HtmlElement *const> HtmlElement::descendants() const
{
    return std::span<const HtmlElement *const>(m_document->m_order).subspan(m_order + 1, m_subtreeEnd - m_order - 1);
}

std::string HtmlElement::textContent() const
{
    std::string text;
    for (std::size_t i = m_textBegin; i < m_textEnd; ++i)
        text += m_document->m_texts[i];
    return text;
}

std::unique_ptr<HtmlDocument> HtmlDocument::parse(std::string_view utf8)
{
    std::unique_ptr<HtmlDocument> document(new HtmlDocument());
    AllocationTracker tracker;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &AllocationTracker::allocate;
    options.deallocator = &AllocationTracker::deallocate;
    options.userdata = &tracker;
    options.max_errors = 0;
    // Deliberately no gumbo_destroy_output: the tracker frees everything when it goes.
    const std::size_t length = htmlReadableLength(utf8);
    GumboOutput *output = gumbo_parse_with_options(&options, utf8.data(), length);
    HtmlDocumentBuilder{*document}.build(*output->root);
    return document;
}

const HtmlElement *HtmlDocument::body() const
{
    for (const HtmlElement *child : documentElement()->children()) {
        if (child->tagName() == "body")
            return child;
    }
    return nullptr;
}

} // namespace bruneld
