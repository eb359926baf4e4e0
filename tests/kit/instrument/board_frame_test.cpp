/*
 * Checks the geometry used to orient the board: Vec3 normalising, cross product and hashing, fixed
 * and custom UpAxis values with their forward directions and JSON form, Mounting raw values, and
 * the eight compass sectors.
 */
#include "kit/instrument/compass_sector.h"
#include "kit/instrument/mounting.h"
#include "kit/instrument/up_axis.h"
#include "kit/instrument/vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>
#include <vector>

namespace veltoria {
namespace {

// Compares within 1e-12 because normalised and forward vectors come from square roots, so exact
// equality would fail on rounding.
void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST(Vec3, NormalizingLeavesNearZeroVectorsAlone) {
    expectNear(Vec3{3, 0, 4}.normalized(), {0.6, 0, 0.8});
    EXPECT_EQ(Vec3::zero().normalized(), Vec3::zero());
    EXPECT_EQ((Vec3{1e-10, 0, 0}.normalized()), (Vec3{1e-10, 0, 0}));
    // (1,2,3) × (4,5,6) = (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (−3, 6, −3).
    EXPECT_EQ((Vec3{1, 2, 3}.cross({4, 5, 6})), (Vec3{-3, 6, -3}));
}

TEST(Vec3, FromValuesTakesTheFirstThreeAndFillsWithZero) {
    const struct {
        std::vector<double> values;
        Vec3 expected;
    } cases[] = {{{}, {0, 0, 0}}, {{2}, {2, 0, 0}}, {{1, 2}, {1, 2, 0}}, {{1, 2, 3, 4}, {1, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.size());
        EXPECT_EQ(Vec3::fromValues(c.values), c.expected);
    }
}

TEST(Vec3, EqualVectorsHashAlikeEvenWithNegativeZero) {
    EXPECT_EQ((Vec3{0.0, 1, 2}), (Vec3{-0.0, 1, 2}));
    // 0.0 and −0.0 compare equal but differ in their bits, so the hash must agree for both or
    // unordered containers would keep duplicates.
    EXPECT_EQ(std::hash<Vec3>()({0.0, 1, 2}), std::hash<Vec3>()({-0.0, 1, 2}));
}

TEST(UpAxis, VectorsAndForwardsOfTheFixedAxes) {
    const struct {
        UpAxis axis;
        Vec3 vector;
        Vec3 forward;
        const char* title;
    } cases[] = {
        {UpAxis::plusX(), {1, 0, 0}, {0, 1, 0}, "+X"},
        {UpAxis::minusX(), {-1, 0, 0}, {0, 1, 0}, "\u2212X"},
        {UpAxis::plusY(), {0, 1, 0}, {0, 0, 1}, "+Y"},
        {UpAxis::minusY(), {0, -1, 0}, {0, 0, 1}, "\u2212Y"},
        {UpAxis::plusZ(), {0, 0, 1}, {1, 0, 0}, "+Z"},
        {UpAxis::minusZ(), {0, 0, -1}, {1, 0, 0}, "\u2212Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.axis.vector(), c.vector);
        EXPECT_EQ(c.axis.forward(), c.forward);
        EXPECT_EQ(c.axis.title(), c.title);
    }
    // The minus is U+2212, never a hyphen.
    EXPECT_EQ(UpAxis::minusZ().title(), "\xE2\x88\x92Z");
    EXPECT_EQ(UpAxis::axes()[0], UpAxis::plusZ());
    EXPECT_EQ(UpAxis::axes()[5], UpAxis::minusY());
}

TEST(UpAxis, CustomAxisKeepsItsPayloadAndPicksTheSmallestAxisAsReference) {
    const UpAxis two = UpAxis::custom({0, 0, 2});
    expectNear(two.vector(), {0, 0, 1});
    EXPECT_EQ(two.customDirection(), (Vec3{0, 0, 2}));
    // Custom axes compare by their stored direction, so two directions along +Z differ from each
    // other and from plusZ.
    EXPECT_NE(two, UpAxis::custom({0, 0, 1}));
    EXPECT_NE(UpAxis::custom({0, 0, 1}), UpAxis::plusZ());
    // Forward is the reference axis minus its part along the up vector, normalised: for (1,1,1),
    // (0,1,0) − ⅓(1,1,1) ∝ (−1,2,−1); for (1,2,1) with Z, (0,0,1) − ⅙(1,2,1) ∝ (−1,−2,5).
    EXPECT_EQ(two.title(), "Set pose");
    // Along Z the custom axis takes +Y as reference, where the fixed +Z takes +X.
    expectNear(two.forward(), {0, 1, 0});
    // With equal components the reference is +Y.
    expectNear(UpAxis::custom({1, 1, 1}).forward(), Vec3{-1, 2, -1}.normalized());
    // A tie between X and Z chooses Z.
    expectNear(UpAxis::custom({1, 2, 1}).forward(), Vec3{-1, -2, 5}.normalized());

    std::unordered_set<UpAxis> tags(UpAxis::axes().begin(), UpAxis::axes().end());
    tags.insert(two);
    tags.insert(UpAxis::custom({0, 0, 2}));
    // Six fixed axes plus one custom: the second custom({0, 0, 2}) equals the first and is not
    // added.
    EXPECT_EQ(tags.size(), 7u);
}

TEST(UpAxis, JsonFormsRoundTripAndOddFormsFail) {
    for (const UpAxis& axis : {UpAxis::plusZ(), UpAxis::minusX(), UpAxis::custom({0, 0.2, 0.98})}) {
        SCOPED_TRACE(axis.title());
        const Result<UpAxis> back = UpAxis::fromJson(Json::parse(axis.toJson().dump()));
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(*back, axis);
    }
    EXPECT_EQ(UpAxis::plusZ().toJson().dump(), R"({"plusZ":{}})");
    EXPECT_EQ(UpAxis::custom({0, 0.5, 1}).toJson().dump(),
              R"({"custom":{"_0":{"x":0.0,"y":0.5,"z":1.0}}})");
    // An unknown extra key is ignored. The one-key rule counts only keys that name a case, which
    // is why "PlusZ" fails like "{}".
    EXPECT_EQ(*UpAxis::fromJson(Json::parse(R"({"plusZ":{},"other":1})")), UpAxis::plusZ());

    for (const char* text : {"{}", R"({"plusX":{},"plusY":{}})", R"({"PlusZ":{}})"}) {
        SCOPED_TRACE(text);
        const Result<UpAxis> decoded = UpAxis::fromJson(Json::parse(text));
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error(), "Invalid number of keys found, expected one.");
    }
    for (const char* text :
         {R"({"custom":{"_0":{"x":1,"y":0}}})", R"({"custom":{}})",
          R"({"custom":{"_0":{"x":1,"y":0,"z":"0"}}})", R"({"plusZ":1})", "[]", "3"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(UpAxis::fromJson(Json::parse(text)).ok());
    }
}

TEST(Mounting, RawValuesAreExactAndTitled) {
    ASSERT_EQ(Mountings::allCases.size(), 3u);
    for (const Mounting mounting : Mountings::allCases) {
        EXPECT_EQ(Mountings::fromRaw(rawValue(mounting)), mounting);
    }
    EXPECT_EQ(title(Mounting::stick), "On a stick");
    EXPECT_EQ(title(Mounting::hanging), "Hanging");
    EXPECT_EQ(title(Mounting::free), "Free");
    EXPECT_EQ(Mountings::fromRaw("Stick"), std::nullopt);
    EXPECT_EQ(Mountings::fromRaw(""), std::nullopt);
}

TEST(CompassSector, EachSectorSpans45DegreesCentredOnItsDirection) {
    const struct {
        double angle;
        int sector;
    } cases[] = {{0, 0},     {22.4999, 0}, {22.5, 1}, {337.5, 0},   {359.9, 0}, {-10, 0},
                 {-45, 7},   {180, 4},     {725, 0},  {90, 2},      {270, 6},   {-22.6, 7},
                 {67.49, 1}, {67.5, 2},    {-720, 0}, {1e9 + 80, 0}};
    // Sector k covers 45k − 22.5 up to but not including 45k + 22.5, modulo 360. So 22.5 starts
    // sector 1, −22.6 lies in sector 7, and 1e9 + 80 = 999999720 + 360 falls in sector 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(CompassSector::index(c.angle), c.sector);
    }
    EXPECT_EQ(CompassSector::names[3], "SE");
}

} // namespace
} // namespace veltoria
