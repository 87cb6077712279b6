#pragma once

// A parsed HTML page as a small read-only tree of our own. The parser (gumbo, the HTML5
// parsing algorithm) stays inside the .cpp: nothing else sees its types.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bruneld {

class HtmlDocument;

class HtmlElement final
{
public:
    // Lower-case local name ("div", "img", "svg").
    const std::string &tagName() const { return m_tagName; }
    // Attribute by name (ASCII case-insensitive); nullptr when absent.
    const std::string *attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const { return attribute(name) != nullptr; }
    // Attribute value or "" when absent.
    std::string attributeOr(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>> &attributes() const { return m_attributes; }

    // Parent element; nullptr for the root element.
    const HtmlElement *parent() const { return m_parent; }
    const std::vector<const HtmlElement *> &children() const { return m_children; }
    // 0-based position among the parent's element children.
    std::size_t indexInParent() const { return m_indexInParent; }
    std::size_t siblingCount() const;
    const HtmlElement *previousSibling() const;

    // Every element below this one in document order, this one excluded.
    std::span<const HtmlElement *const> descendants() const;
    // All text below this element, concatenated in document order (script text included).
    std::string textContent() const;
    // The text runs below this element: [first, last) in the document's textRuns().
    std::pair<std::size_t, std::size_t> textRunRange() const { return {m_textBegin, m_textEnd}; }

    // Position in document order; unique within its document.
    std::size_t order() const { return m_order; }

private:
    friend class HtmlDocument;
    friend struct HtmlDocumentBuilder;

    const HtmlDocument *m_document = nullptr;
    std::string m_tagName;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    const HtmlElement *m_parent = nullptr;
    std::vector<const HtmlElement *> m_children;
    std::size_t m_indexInParent = 0;
    std::size_t m_order = 0;
    std::size_t m_subtreeEnd = 0; // one past the last descendant in m_elements
    std::size_t m_textBegin = 0;  // first text run below this element
    std::size_t m_textEnd = 0;    // one past the last text run below this element
};

class HtmlDocument final
{
public:
    // Parses UTF-8 bytes as an HTML document; never fails (HTML has no invalid input). A page
    // nested so deep that parsing it would take seconds is read up to where it gets there.
    static std::unique_ptr<HtmlDocument> parse(std::string_view utf8);

    // The root element (html); parsing always makes one.
    const HtmlElement *documentElement() const { return m_elements.front().get(); }
    // The body element under the root; nullptr for a frameset document.
    const HtmlElement *body() const;
    // Every element in document order, the root first.
    std::span<const HtmlElement *const> elements() const { return m_order; }
    // Every text run in document order; textContent() of an element joins its range of them.
    const std::vector<std::string> &textRuns() const { return m_texts; }

    HtmlDocument(const HtmlDocument &) = delete;
    HtmlDocument &operator=(const HtmlDocument &) = delete;

private:
    HtmlDocument() = default;
    friend class HtmlElement;
    friend struct HtmlDocumentBuilder;

    std::vector<std::unique_ptr<HtmlElement>> m_elements;
    std::vector<const HtmlElement *> m_order;
    std::vector<std::string> m_texts; // text runs in document order
};

} // namespace bruneld
