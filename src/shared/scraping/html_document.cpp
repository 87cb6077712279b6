#include "shared/scraping/html_document.h"

#include "shared/scraping/ascii_case.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdlib>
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
    GumboOutput *output = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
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
