/*
 * Checks the JSON field readers: integer reads with and without whole reals, typed member reads
 * matched by exact key and kind, and the chained Reader that stops at the first key it cannot
 * take. The outcome helper turns each Field into one string, either its value or the name of its
 * fault. That way every case, whatever type it reads, compares against a single expected text, and
 * a fault and a value can share one table column.
 */
#include "kit/base/json_fields.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace veltoria {
namespace {

using JsonFields::Fault;
using JsonFields::Reals;

// What a read gave: the value, or the fault.
template <class T> std::string outcome(const JsonFields::Field<T>& read) {
    // A failed Field is reported by its fault name; only a successful one goes on to have its
    // value formatted below.
    if (!read) {
        switch (read.failure()) {
        case Fault::missing:
            return "missing";
        case Fault::wrongKind:
            return "wrong kind";
        case Fault::outOfRange:
            return "out of range";
        }
    }
    // Text comes back as it stands; numbers and booleans go through std::to_string, so true reads
    // "1" and the real 0.5 reads as std::to_string(0.5), with six decimals, which is why the
    // member test builds its expectations the same way.
    if constexpr (std::is_same_v<T, std::string>) {
        return *read;
    } else {
        return std::to_string(*read);
    }
}

// 2147483648 is one past the largest int, so only the int column calls it out of range.
// 9223372036854775808 is one past the largest long long, so every column does. A written real such
// as "3.0" is the wrong kind unless Reals::wholeAccepted is given. Then "-0.0" gives 0 and "3.7"
// stays the wrong kind.
TEST(JsonFields, IntegersAreTakenOnlyAsWrittenAndWithinTheirType) {
    const struct {
        const char* json;
        const char* asInt;         // integers only, into an int
        const char* asLongLong;    // integers only, into a long long
        const char* wholeLongLong; // whole reals too, into a long long
    } cases[] = {
        {"7", "7", "7", "7"},
        {"-2147483648", "-2147483648", "-2147483648", "-2147483648"},
        {"2147483648", "out of range", "2147483648", "2147483648"},
        {"-2147483649", "out of range", "-2147483649", "-2147483649"},
        {"9223372036854775807", "out of range", "9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "out of range", "out of range", "out of range"},
        {"3.0", "wrong kind", "wrong kind", "3"},
        {"1e2", "wrong kind", "wrong kind", "100"},
        {"-0.0", "wrong kind", "wrong kind", "0"},
        {"3.7", "wrong kind", "wrong kind", "wrong kind"},
        // A whole real is taken from -2^63 up to just below 2^63.
        {"-9223372036854775808.0", "wrong kind", "wrong kind", "-9223372036854775808"},
        {"9223372036854775808.0", "wrong kind", "wrong kind", "wrong kind"},
        {"-1e30", "wrong kind", "wrong kind", "wrong kind"},
        {"true", "wrong kind", "wrong kind", "wrong kind"},
        {"\"3\"", "wrong kind", "wrong kind", "wrong kind"},
        {"null", "wrong kind", "wrong kind", "wrong kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const nlohmann::json value = nlohmann::json::parse(c.json);
        EXPECT_EQ(outcome(JsonFields::integer<int>(value)), c.asInt);
        EXPECT_EQ(outcome(JsonFields::integer<long long>(value)), c.asLongLong);
        EXPECT_EQ(outcome(JsonFields::integer<long long, Reals::wholeAccepted>(value)),
                  c.wholeLongLong);
        // The library's other value type reads alike.
        EXPECT_EQ(outcome(JsonFields::integer<int>(nlohmann::ordered_json::parse(c.json))),
                  c.asInt);
    }
}

TEST(JsonFields, MembersAreReadOnlyWhenOfExactlyTheirKind) {
    nlohmann::ordered_json object = nlohmann::ordered_json::parse(
        R"({"real": 0.5, "whole": 2, "on": true, "name": "kurd", "zero": 0})");
    // JSON text cannot spell infinity, so it is stored after parsing; the number reader refuses it
    // as the wrong kind rather than out of range.
    object["huge"] = std::numeric_limits<double>::infinity();
    const auto read = [&](const char* key, const auto& reader) {
        return outcome(JsonFields::field(object, key, reader));
    };
    EXPECT_EQ(read("real", JsonFields::number), std::to_string(0.5));
    // A member written as an integer still reads as a number, converted to the real 2.0.
    EXPECT_EQ(read("whole", JsonFields::number), std::to_string(2.0));
    EXPECT_EQ(read("huge", JsonFields::number), "wrong kind");
    EXPECT_EQ(read("on", JsonFields::number), "wrong kind");
    EXPECT_EQ(read("on", JsonFields::boolean), "1");
    // Zero is not taken as false: a boolean must be written as one.
    EXPECT_EQ(read("zero", JsonFields::boolean), "wrong kind");
    EXPECT_EQ(read("name", JsonFields::text), "kurd");
    EXPECT_EQ(read("whole", JsonFields::text), "wrong kind");
    EXPECT_EQ(read("absent", JsonFields::text), "missing");
    // Keys are matched exactly.
    EXPECT_EQ(read("Name", JsonFields::text), "missing");
    // Nothing is a member of a value that is no object.
    const nlohmann::ordered_json list = nlohmann::ordered_json::parse(R"([{"name": "kurd"}])");
    EXPECT_EQ(outcome(JsonFields::field(list, "name", JsonFields::text)), "missing");
    EXPECT_EQ(JsonFields::member(list, "name"), nullptr);
}

TEST(JsonFields, ReaderStopsAtTheFirstMemberItCannotRead) {
    const nlohmann::json object =
        nlohmann::json::parse(R"({"a": 1, "b": "two", "c": 3, "d": 4, "e": "five"})");
    int a = 0;
    int b = 0;
    int c = 0;
    std::optional<int> odd;
    std::string e;
    const auto oddNumber = [](const nlohmann::json& value) -> std::optional<int> {
        const JsonFields::Field<int> number = JsonFields::integer<int>(value);
        return number && *number % 2 != 0 ? std::optional(*number) : std::nullopt;
    };
    JsonFields::Reader reader(object);
    // Takes run in order. After "b" fails because "two" is no integer, the later takes leave their
    // targets alone, although "c" and "e" could be read.
    reader.take("a", JsonFields::integer<int>, a)
        .take("c", oddNumber, odd)
        .take("b", JsonFields::integer<int>, b)
        .take("c", JsonFields::integer<int>, c) // not read after the failure
        .take("e", JsonFields::text, e);
    EXPECT_STREQ(reader.failed(), "b");
    EXPECT_EQ(a, 1);
    // The odd taker read "c" before the failure, so it holds 3 even though the chain failed later.
    EXPECT_EQ(odd, std::optional(3));
    EXPECT_EQ(c, 0);
    EXPECT_EQ(e, "");

    JsonFields::Reader complete(object);
    complete.take("e", JsonFields::text, e).take("d", oddNumber, odd);
    // The taker returns nullopt for the even 4, and that counts as a failure of "d" just as a
    // fault from the reader does.
    EXPECT_STREQ(complete.failed(), "d"); // a value the taker refuses fails as well
    EXPECT_EQ(e, "five");

    JsonFields::Reader absent(object);
    absent.take("z", JsonFields::text, e);
    EXPECT_STREQ(absent.failed(), "z");
}

} // namespace
} // namespace veltoria
