/*
 * Checks the compact JSON text that a pairing QR code carries. toJson writes the payload, fromJson
 * reads it or throws RecordError, and tryParse gives nullopt where fromJson throws. The payload
 * also decides which address comes first and, depending on whether it has a fingerprint, which
 * addresses may be tried. The tables set one changed part beside valid members, so that a failure
 * points to that part.
 */
#include "domain/pairing_payload.h"
#include "domain/pairing_session.h"
#include "domain/record_error.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(PairingPayload, WritesCompactKeysInOrderAndReadsBack)
{
    PairingPayload payload{.version = 1,
                           .hostId = "host-001",
                           .hostName = "",
                           .token = "5f0c1d9e-8a1b-4c2d-9e3f-0a1b2c3d4e5f",
                           .expiresAt = fromEpochMs(1'765'000'123'456)};
    const std::string text = payload.toJson();
    // The whole text is compared, so key order and spacing count. An empty list is still written
    // as [], the time goes out in epoch milliseconds, and an empty fingerprint leaves no "fp" key.
    EXPECT_EQ(text, R"({"v":1,"hostId":"host-001","hostName":"","urls":[],)"
                    R"("tok":"5f0c1d9e-8a1b-4c2d-9e3f-0a1b2c3d4e5f","exp":1765000123456})");
    EXPECT_EQ(PairingPayload::fromJson(text), payload);
    // Without addresses the result is an empty string; once there are some, it is the first in the
    // list.
    EXPECT_EQ(payload.signalingUrl(), "");

    payload.urls = {"ws://192.168.1.5:9876", "ws://10.0.0.2:9876"};
    // Quotes and non-ASCII letters have to survive escaping in both directions.
    payload.hostName = "デスク \"PC\"";
    EXPECT_EQ(PairingPayload::fromJson(payload.toJson()), payload);
    EXPECT_EQ(payload.signalingUrl(), "ws://192.168.1.5:9876");

    // The QR text is the payload's JSON alone; the session's own code is not part of it.
    const PairingSession session{.code = "QU-5F0C", .expiresAt = payload.expiresAt, .payload = payload};
    EXPECT_EQ(session.qrData(), payload.toJson());
}

// Adds the quotes without escaping anything, so the text must contain no quote or backslash.
std::string quotedText(const std::string &text)
{
    return '"' + text + '"';
}

TEST(PairingPayload, ThePinComesLastAndDecidesWhichAddressesAreTried)
{
    const std::string fp(64, 'a');
    // The two addresses differ only in their scheme, so the scheme is what urlsToTry selects by.
    const PairingPayload payload{.version = 1,
                                 .hostId = "host-001",
                                 .hostName = "Desk",
                                 .urls = {"wss://10.0.0.2:9876", "http://10.0.0.2:9876"},
                                 .token = "t",
                                 .expiresAt = fromEpochMs(1000),
                                 .fingerprint = fp};
    EXPECT_EQ(payload.toJson(), R"({"v":1,"hostId":"host-001","hostName":"Desk",)"
                                R"("urls":["wss://10.0.0.2:9876","http://10.0.0.2:9876"],"tok":"t","exp":1000,"fp":")"
                                    + fp + R"("})");
    EXPECT_EQ(PairingPayload::fromJson(payload.toJson()), payload);
    // Pinned: TLS only, never a plain fallback; unpinned: never TLS it could not check.
    EXPECT_EQ(payload.urlsToTry(), std::vector<std::string>{"wss://10.0.0.2:9876"});
    PairingPayload unpinned = payload;
    unpinned.fingerprint.clear();
    EXPECT_EQ(unpinned.urlsToTry(), std::vector<std::string>{"http://10.0.0.2:9876"});

    // Ends right after "fp":, so that a row can supply any raw JSON value, such as null or 5, and
    // the loop adds the closing brace.
    const std::string rest = R"({"v":1,"hostId":"h","hostName":"n","urls":[],"tok":"t","exp":1,"fp":)";
    // Null reads as no fingerprint, but one that is present and malformed makes the whole payload
    // unusable. Reading it as empty would turn a pinned payload into an unpinned one, for which
    // urlsToTry offers the plain address.
    const struct
    {
        const char *name;
        std::string fp;
        std::optional<std::string> read; // nullopt: unusable
    } rows[] = {
        {"absent", "null", ""},
        {"64 hex digits", quotedText(fp), fp},
        {"upper case", quotedText(std::string(64, 'A')), std::nullopt},
        {"too short", quotedText(std::string(63, 'a')), std::nullopt},
        {"not hex", quotedText(std::string(63, 'a') + "g"), std::nullopt},
        {"a number", "5", std::nullopt},
    };
    for (const auto &row : rows) {
        const auto parsed = PairingPayload::tryParse(rest + row.fp + "}");
        EXPECT_EQ(parsed.has_value(), row.read.has_value()) << row.name;
        // Both optionals must hold a value before they are dereferenced; a mismatch has been
        // reported by the line above.
        if (parsed && row.read) {
            EXPECT_EQ(parsed->fingerprint, *row.read) << row.name;
        }
    }
}

TEST(PairingPayload, ParseCases)
{
    // Holds the valid members without braces, so a row can put its version and addresses in front.
    // Rows that vary one of these members write out the full text.
    const std::string rest = R"("hostId":"h","hostName":"n","tok":"t","exp":1000)";
    // A urls list wins, then url, then an empty list. A urls that is no list is passed over, but a
    // list with a non-string element is refused. Any whole version number and an expiry in the
    // past are read, so judging them is left to the caller. The parser stores 1e3 as a real, which
    // is why it fails as exp despite its whole value.
    const struct
    {
        const char *name;
        std::string text;
        std::optional<std::vector<std::string>> urls; // nullopt: unusable
    } rows[] = {
        {"urls list", R"({"v":1,"urls":["a","b"],)" + rest + "}", std::vector<std::string>{"a", "b"}},
        {"legacy url", R"({"v":1,"url":"ws://x",)" + rest + "}", std::vector<std::string>{"ws://x"}},
        {"urls wins over url", R"({"v":1,"urls":["a"],"url":"b",)" + rest + "}", std::vector<std::string>{"a"}},
        {"urls not a list, no url", R"({"v":1,"urls":"a",)" + rest + "}", std::vector<std::string>{}},
        {"urls not a list, url used", R"({"v":1,"urls":null,"url":"b",)" + rest + "}", std::vector<std::string>{"b"}},
        {"null url", R"({"v":1,"url":null,)" + rest + "}", std::vector<std::string>{}},
        {"extra member", R"({"v":1,"extra":{"x":1},)" + rest + "}", std::vector<std::string>{}},
        {"other version", R"({"v":7,)" + rest + "}", std::vector<std::string>{}},
        {"expired long ago", R"({"v":1,"hostId":"h","hostName":"n","tok":"t","exp":0})", std::vector<std::string>{}},
        {"url element not a string", R"({"v":1,"urls":["a",1],)" + rest + "}", std::nullopt},
        {"url not a string", R"({"v":1,"url":5,)" + rest + "}", std::nullopt},
        {"version as text", R"({"v":"1",)" + rest + "}", std::nullopt},
        {"version real", R"({"v":1.0,)" + rest + "}", std::nullopt},
        {"version missing", "{" + rest + "}", std::nullopt},
        {"version null", R"({"v":null,)" + rest + "}", std::nullopt},
        {"exp real", R"({"v":1,"hostId":"h","hostName":"n","tok":"t","exp":1.5})", std::nullopt},
        {"exp exponent", R"({"v":1,"hostId":"h","hostName":"n","tok":"t","exp":1e3})", std::nullopt},
        {"exp overflow", R"({"v":1,"hostId":"h","hostName":"n","tok":"t","exp":1e400})", std::nullopt},
        {"exp out of range", R"({"v":1,"hostId":"h","hostName":"n","tok":"t","exp":9000000000000000})", std::nullopt},
        {"exp missing", R"({"v":1,"hostId":"h","hostName":"n","tok":"t"})", std::nullopt},
        {"host id number", R"({"v":1,"hostId":1,"hostName":"n","tok":"t","exp":1})", std::nullopt},
        {"host name missing", R"({"v":1,"hostId":"h","tok":"t","exp":1})", std::nullopt},
        {"token null", R"({"v":1,"hostId":"h","hostName":"n","tok":null,"exp":1})", std::nullopt},
        {"root array", R"([1])", std::nullopt},
        {"not JSON", "https://example.com/not-a-pairing-code", std::nullopt},
        {"empty", "", std::nullopt},
        {"invalid utf-8", "{\"v\":1,\"hostId\":\"\xc3\",\"hostName\":\"n\",\"tok\":\"t\",\"exp\":1}", std::nullopt},
    };
    for (const auto &row : rows) {
        const auto parsed = PairingPayload::tryParse(row.text);
        if (!row.urls) {
            EXPECT_EQ(parsed, std::nullopt) << row.name;
            // Texts that are not JSON at all must also end in RecordError, so callers of fromJson
            // need no handler for the parser's own errors.
            EXPECT_THROW(PairingPayload::fromJson(row.text), RecordError) << row.name;
            continue;
        }
        // ASSERT leaves the test here, since the next lines dereference parsed; the remaining rows
        // are then not run.
        ASSERT_TRUE(parsed) << row.name;
        EXPECT_EQ(parsed->urls, *row.urls) << row.name;
        EXPECT_EQ(parsed->hostId, "h") << row.name;
    }
}

} // namespace
} // namespace bruneld
