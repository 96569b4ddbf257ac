// SPDX-License-Identifier: MIT
#include <cmath>
#include <gtest/gtest.h>

#include "tools/assetgen/ColourScience.h"
#include "tools/assetgen/MonotoneCurve.h"

namespace brimlux::assetgen {
namespace {

// Checks the colour maths and the curve type of the asset generator against known values and
// against properties that must hold for a whole range of inputs. The colour tests cover the
// difference formula, the conversions between sRGB and Lab, and the mapping of colours that sRGB
// cannot show. They build on one another: the gamut tests measure their results with the same
// conversions, hue difference and colour difference that the other tests pin down.
struct DeltaEPair {
    Lab first, second;
    double expected;
};

// Sharma, Wu and Dalal's CIEDE2000 test data: hue wrap-around at 0°/360°,
// the a' rescaling near neutral, and the blue-region rotation term.
const DeltaEPair kSharmaPairs[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(DeltaE2000, MatchesPublishedPairsInBothOrders) {
    for (const DeltaEPair& pair : kSharmaPairs) {
        // The expected values have four decimals, so 5e-5 is half a unit in their last place: the
        // result must round to the listed figure.
        EXPECT_NEAR(deltaE2000(pair.first, pair.second), pair.expected, 5e-5)
            << pair.first.L << " " << pair.first.a << " " << pair.first.b;
        // The formula averages the two hues and takes signed differences, so a mistake in either
        // can show up in one order only.
        EXPECT_NEAR(deltaE2000(pair.second, pair.first), pair.expected, 5e-5);
    }
}

TEST(SrgbLab, KnownColoursAndRoundTrip) {
    struct Case {
        Rgb rgb;
        Lab lab;
    };
    const Case cases[] = {
        {{1, 1, 1}, {100, 0, 0}},           {{0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0}, {53.24, 80.09, 67.20}}, {{0, 0, 1}, {32.30, 79.19, -107.86}},
        {{0.5, 0.5, 0.5}, {53.39, 0, 0}},
    };
    for (const Case& c : cases) {
        const Lab lab = labFromRgb(c.rgb);
        // The Lab figures in the table are rounded, which is why these tolerances are so much
        // wider than those of the round trip.
        EXPECT_NEAR(lab.L, c.lab.L, 0.02);
        EXPECT_NEAR(lab.a, c.lab.a, 0.05);
        EXPECT_NEAR(lab.b, c.lab.b, 0.05);
        // Converts the computed Lab back, not the rounded one from the table, so only
        // floating-point error is left and 1e-6 is enough.
        const Rgb back = rgbFromLab(lab);
        EXPECT_NEAR(back.r, c.rgb.r, 1e-6);
        EXPECT_NEAR(back.g, c.rgb.g, 1e-6);
        EXPECT_NEAR(back.b, c.rgb.b, 1e-6);
    }
}

TEST(SrgbLab, GamutMappingKeepsHueAndDarkColoursLightness) {
    // Far more chroma than sRGB can show, at three hues and lightnesses.
    for (const Lab wanted : {Lab{50, 120, 40}, Lab{45, -90, 70}, Lab{30, 40, -140}, Lab{80, -60, 110}}) {
        const Rgb fitted = rgbFromLabInGamut(wanted);
        for (double v : {fitted.r, fitted.g, fitted.b}) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
        }
        const Lch got = lchFromLab(labFromRgb(fitted));
        const Lch asked = lchFromLab(wanted);
        // The samples at L* 50, 45 and 30 take this branch and must keep their lightness; only the
        // one at 80 may darken.
        if (asked.L <= 55) {
            EXPECT_NEAR(got.L, asked.L, 0.05);
        } else {
            // Light colours give up some lightness, never more than towards mid-grey.
            EXPECT_LE(got.L, asked.L + 0.05);
            // At least 40 % of the lightness above 55 must survive. For L* 80 the floor is 55 +
            // 0.4 * 25 = 65, less the 0.05 tolerance.
            EXPECT_GE(got.L, 55 + 0.4 * (asked.L - 55) - 0.05);
        }
        EXPECT_NEAR(hueDifference(asked.h, got.h), 0.0, 0.2);
        // Strictly less, because each sample starts outside the gamut and can only fit by losing
        // chroma.
        EXPECT_LT(got.C, asked.C);
    }
}

TEST(SrgbLab, NeighbouringLightYellowsLandCloseTogether) {
    // Near the yellow cusp a line of constant L* and hue leaves the gamut and
    // comes back; mapping to its far crossing tore smooth yellow-greens apart.
    for (double L : {88.0, 91.0, 93.0, 95.0}) {
        Lab previous = labFromRgb(rgbFromLabInGamut(labFromLch({L, 130, 90})));
        // Walks from hue 90 to 125 in 140 quarter-degree steps. Quarters are exact in binary, so
        // the sum doesn't drift and 125 itself is tested.
        for (double h = 90.25; h <= 125; h += 0.25) {
            const Lab now = labFromRgb(rgbFromLabInGamut(labFromLch({L, 130, h})));
            EXPECT_LT(deltaE2000(previous, now), 1.0) << "L* " << L << " hue " << h;
            previous = now;
        }
    }
}

TEST(HueDifference, TakesTheShortWayRound) {
    // The result is signed, from the first hue to the second: 10 - 350 is -340, and a full turn
    // added gives 20. Swapping the hues flips the sign, and the half turn below comes out as +180.
    EXPECT_DOUBLE_EQ(hueDifference(350, 10), 20);
    EXPECT_DOUBLE_EQ(hueDifference(10, 350), -20);
    EXPECT_DOUBLE_EQ(hueDifference(90, 270), 180);
    EXPECT_DOUBLE_EQ(hueDifference(40, 40), 0);
}

TEST(MonotoneCurve, PassesThroughPointsAndNeverOvershoots) {
    // A steep toe and a flat shoulder: a natural cubic spline would overshoot here.
    auto curve = MonotoneCurve::make({{0, 0.1}, {0.2, 0.12}, {0.35, 0.6}, {0.8, 0.95}, {1, 0.96}}, "test");
    ASSERT_TRUE(curve.ok()) << curve.error();
    EXPECT_NEAR((*curve)(0.2), 0.12, 1e-12);
    EXPECT_NEAR((*curve)(0.35), 0.6, 1e-12);
    // Lies below every value the curve may take, so the first comparison passes without a special
    // case.
    double previous = -1;
    for (int i = 0; i <= 1000; ++i) {
        const double y = (*curve)(i / 1000.0);
        EXPECT_GE(y, previous);
        // The limits are the heights of the first and last points. The check on the previous value
        // catches dips between points, and these two catch overshoot at the ends.
        EXPECT_GE(y, 0.1);
        EXPECT_LE(y, 0.96);
        previous = y;
    }
}

TEST(MonotoneCurve, RefusesPointsOutOfOrder) {
    // Two points share x = 0.5, so the curve would need two values there. The last argument is a
    // label for the source of the points, which the error has to repeat.
    auto curve = MonotoneCurve::make({{0, 0}, {0.5, 0.4}, {0.5, 0.6}, {1, 1}}, "L9.look:7");
    ASSERT_FALSE(curve.ok());
    EXPECT_NE(curve.error().find("L9.look:7"), std::string::npos);
}

}  // namespace
}  // namespace brimlux::assetgen
