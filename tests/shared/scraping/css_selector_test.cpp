/*
 * Parses HTML into an HtmlDocument and runs CssSelectors over its elements(), so the parser and
 * the selector engine are tested together. Matches are turned into one comma-joined string, which
 * lets a table row fix both which elements match and in what order. The messy.html page is parsed
 * once and shared by its suite, while the other tests build their markup in code, up to nesting
 * that the parser refuses to follow to the end.
 */
#include "shared/scraping/css_selector.h"
#include "shared/scraping/html_document.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <string_view>
#include <vector>

namespace bruneld {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A file that does
// not open fails the test, and the caller goes on with empty text.
std::string readFixture(const char *name)
{
    QFile file(QStringLiteral(BRUNELD_TEST_DATA_DIR "/shared/fixtures/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

// Each match named by its id, else data-id, else class, else tag.
std::string describe(const HtmlElement &element)
{
    for (const char *key : {"id", "data-id", "class"}) {
        if (const std::string *value = element.attribute(key))
            return *value;
    }
    return element.tagName();
}

// No match gives an empty string, which is what the rows expect for "selects nothing". An
// unsupported selector throws out of here. The matches are pointers to elements, so the document
// must outlive them.
std::string selectIn(const HtmlDocument &document, const std::string &selector)
{
    std::string out;
    for (const HtmlElement *element : CssSelector::parse(selector).selectAll(document.elements())) {
        if (!out.empty())
            out += ",";
        out += describe(*element);
    }
    return out;
}

// The suite owns one parsed page through a raw static pointer: release() takes it from the
// parser's smart pointer and TearDownTestSuite deletes it. The tests share it, so none may change
// it.
class CssSelectorMessyDocument : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { document = HtmlDocument::parse(readFixture("messy.html")).release(); }
    static void TearDownTestSuite() { delete document; }
    static inline HtmlDocument *document = nullptr;
};

TEST_F(CssSelectorMessyDocument, EachSupportedFormSelects)
{
    struct Row
    {
        const char *selector;
        // Names from describe in document order. "h1, #footer p, #prices" gives "Title,prices,p":
        // the order of the parts in the selector does not count.
        const char *expected;
    };
    // Tag and attribute names ignore case, classes do not: "LI" finds the same items as "li", but
    // ".ITEM" finds just c5. An empty value in ^= matches nothing. For an+b, n counts up from 0
    // and positions from 1: "-n + 2" gives 2 and 1, so a1 and a2; "n+4" gives 4 and 5; "3n" gives
    // 0, which no element has, then 3. In "#\\6d ain" the hex escape 6d is 'm' and the space
    // merely ends it, which leaves "main".
    const std::vector<Row> rows = {
        {"li", "a1,a2,b3,b4,c5"},
        {"LI", "a1,a2,b3,b4,c5"},
        {"#list > *", "a1,a2,b3,b4,c5"},
        {"#prices", "prices"},
        {".item", "a1,a2,b3,b4"},
        {".ITEM", "c5"},
        {".item.hot", "b3"},
        {"li.item.first", "a1"},
        {"[data-id]", "a1,a2,b3,b4,c5"},
        {"[data-id=a2]", "a2"},
        {"[data-id=\"b4\"]", "b4"},
        {"[DATA-ID='c5']", "c5"},
        {"[data-id^=b]", "b3,b4"},
        {"[data-id$='4']", "b4"},
        {"[data-id*=\"3\"]", "b3"},
        {"[data-role~=main-list]", "main"},
        {"[data-role~=main]", ""},
        {"[lang|=ja]", "html,main"},
        {"[data-id^='']", ""},
        {"ul li", "a1,a2,b3,b4,c5"},
        {"body li a", "a"},
        {"#main > p", "intro,intro second"},
        {"#main > li", ""},
        {"h1 + p", "intro"},
        {"h1 ~ p", "intro,intro second"},
        {"li + li + li + li + li", "c5"},
        {"table ~ span", "note"},
        {"em + b + i", "i"},
        {"td.price", "price,price"},
        {"table > tbody > tr.row > td:first-child", "td,td"},
        {"tr td:last-child", "price,price"},
        {"li:first-child", "a1"},
        {"li:last-child", "c5"},
        {"li:nth-child(2)", "a2"},
        {"li:nth-child(odd)", "a1,b3,c5"},
        {"li:nth-child(even)", "a2,b4"},
        {"li:nth-child(2n+1)", "a1,b3,c5"},
        {"li:nth-child( -n + 2 )", "a1,a2"},
        {"li:nth-child(3n)", "b3"},
        {"li:nth-child(n+4)", "b4,c5"},
        {"li:nth-child(0)", ""},
        {"li:not(.item)", "c5"},
        {"li:not([data-id^=a])", "b3,b4,c5"},
        {"li:not(:first-child):not(:last-child)", "a2,b3,b4"},
        {"#list > :not(li)", ""},
        {"h1, #footer p, #prices", "Title,prices,p"},
        {"p", "intro,intro second,p"},
        {"#ghost, .fake", ""},
        {"script[type=\"application/ld+json\"]", "script"},
        {"#\\6d ain", "main"},
        {"body.Page", "Page home"},
        {"body.page", ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(selectIn(*document, row.selector), row.expected) << row.selector;
}

TEST_F(CssSelectorMessyDocument, TreeKeepsTextScriptsAndJapanese)
{
    const HtmlElement *title = CssSelector::parse("h1").selectFirst(document->elements());
    ASSERT_NE(title, nullptr);
    // The ideographic space is kept: textContent gives the text as it stands.
    EXPECT_EQ(title->textContent(), "今日の　ニュース");
    const HtmlElement *script =
        CssSelector::parse("script[type='application/ld+json']").selectFirst(document->elements());
    ASSERT_NE(script, nullptr);
    EXPECT_NE(script->textContent().find("\"caption\""), std::string::npos);
    // What a script holds is raw text, so it can be read as such but makes no child elements.
    EXPECT_TRUE(script->children().empty());
    ASSERT_NE(document->body(), nullptr);
    EXPECT_EQ(document->body()->attributeOr("class"), "Page home");
    EXPECT_EQ(document->documentElement()->tagName(), "html");
}

TEST(CssSelectorParse, RejectsWhatItDoesNotSupport)
{
    // Malformed and merely unsupported selectors fail alike, at parse time. An unquoted value must
    // be an identifier, so "[data-id=5]" fails where "[data-id=a2]" works; "#1" and ".2col" fail
    // for the same leading digit. A sign may not stand apart from its "2n", though spaces around
    // the inner '+' are accepted. A :not() takes neither a descendant chain nor another :not().
    for (const char *text : {"",
                             "   ",
                             "div,",
                             ",div",
                             "div,,p",
                             "div >",
                             "> div",
                             "div >> p",
                             "#",
                             ".",
                             "[",
                             "[data-id",
                             "[data-id=]",
                             "[data-id=5]",
                             "[=x]",
                             "[a!=b]",
                             "[a='x]",
                             "a::before",
                             ":hover",
                             ":nth-child(x)",
                             ":nth-child(2n+)",
                             ":nth-child(- 2n)",
                             ":nth-child(1",
                             ":not(.a .b)",
                             ":not(:not(a))",
                             ":not()",
                             "div*",
                             "a|b",
                             ".2col",
                             "#1",
                             "div\\",
                             "\"div\"",
                             "p /* c */"}) {
        EXPECT_THROW(CssSelector::parse(text), CssSelectorError) << text;
    }
}

TEST(CssSelectorParse, BoundsChainLength)
{
    std::string chain = "div";
    // Starts at 1 because the chain already holds one "div". After the loop it has exactly the
    // permitted number of compounds, and one more must throw.
    for (std::size_t i = 1; i < CssSelector::maxCompoundsPerChain; ++i)
        chain += " div";
    EXPECT_NO_THROW(CssSelector::parse(chain));
    EXPECT_THROW(CssSelector::parse(chain + " div"), CssSelectorError);
}

TEST(CssSelectorMatch, DeepNestingAndBacktrackingStayCheap)
{
    // 5,000 nested divs and a chain that backtracks: both must finish quickly.
    std::string html;
    for (int i = 0; i < 5000; ++i)
        html += "<div>";
    html += "<span id=leaf></span>";
    auto document = HtmlDocument::parse(html);
    // The 4 are the span and the html, head and body elements that HTML parsing supplies when the
    // markup leaves them out.
    EXPECT_EQ(document->elements().size(), 5000u + 4u);
    std::string selector = "div";
    for (int i = 0; i < 30; ++i)
        selector += " div";
    selector += " > p";
    EXPECT_EQ(CssSelector::parse(selector).selectFirst(document->elements()), nullptr);
    // The counterpart that does match, at the bottom of the 5,000 levels.
    EXPECT_NE(CssSelector::parse("div div div > span#leaf").selectFirst(document->elements()), nullptr);
}

// Nested as no real page is, a page is read up to where parsing it would start to take long;
// the shapes of real pages (unclosed paragraphs and items, void elements, icons drawn with
// thousands of paths, markup in scripts and comments) are read whole.
TEST(HtmlDocumentParse, NestingBeyondRealPagesIsReadUpToItsBound)
{
    // Puts a marker after the markup. Finding it means the parser read to the end; missing it
    // means it stopped at its nesting bound.
    const auto lastMarkerFound = [](const std::string &html) {
        const auto document = HtmlDocument::parse(html + "<span id=last></span>");
        return CssSelector::parse("#last").selectFirst(document->elements()) != nullptr;
    };
    const auto repeated = [](std::string_view piece, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += piece;
        return out;
    };
    const auto deep = HtmlDocument::parse(repeated("<div>", 100000));
    // The lower limit shows that nesting up to 5,000 is still read, as the test above needs.
    EXPECT_GT(deep->elements().size(), 5000u);
    EXPECT_LT(deep->elements().size(), 100000u);
    EXPECT_FALSE(lastMarkerFound(repeated("<div>", 100000)));
    // End tags that close nothing, or stand in a comment or a script, undo no nesting.
    EXPECT_FALSE(lastMarkerFound(repeated("<div></nope>", 100000)));
    EXPECT_FALSE(lastMarkerFound(repeated("<div><!-- </div> -->", 100000)));
    // A script's end tag is recognised whatever its case, so the SCRIPT closes, while the </div>
    // inside it is text and the divs keep piling up.
    EXPECT_FALSE(lastMarkerFound(repeated("<div><SCRIPT></div></script>", 100000)));
    // Markup in a quoted attribute value is text: it neither hides the nesting after it as raw
    // text nor counts as tags, and a '>' there does not end the tag.
    EXPECT_FALSE(lastMarkerFound("<img alt=\"<i><title>\">" + repeated("<div>", 20000) + "</title>"));

    // A new <li> closes the open paragraph and item before it, so 30,000 of them stay a few levels
    // deep.
    EXPECT_TRUE(lastMarkerFound("<ul>" + repeated("<li><p>item", 30000) + "</ul>"));
    EXPECT_TRUE(lastMarkerFound(repeated("<img src=a.png><br><input>", 30000)));
    EXPECT_TRUE(lastMarkerFound("<svg>" + repeated("<path d='M0 0'/>", 30000) + "</svg>"));
    EXPECT_TRUE(lastMarkerFound(repeated("<div><b>text</B></DIV>", 30000)));
    EXPECT_TRUE(lastMarkerFound(repeated("<a title='1 > 0' data-x=\"<b>\" href=x>link</a>", 30000)));
    // The single quote opens before the first '>' and closes after the last div, so the 30,000
    // divs are one attribute value.
    EXPECT_TRUE(lastMarkerFound("<img alt='x>" + repeated("<div>", 30000) + "' src=a.png>"));
    EXPECT_TRUE(
        lastMarkerFound("<script>" + repeated("<div>", 30000) + "</script><!--" + repeated("<div>", 30000) + "-->"));
}

} // namespace
} // namespace bruneld
