// SPDX-License-Identifier: MIT
#include "tools/assetgen/LookRecipe.h"

#include <charconv>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace brimlux::assetgen {
namespace {

// Reads a look's recipe text into a LookRecipe. parseLookRecipe cuts the text into lines, strips
// comments, splits each setting at its first equals sign and hands it to RecipeParser, which picks
// a reader by key; that reader converts the value and writes the matching field. The first failure
// ends the parse with the file and line, and a key that is absent leaves the field at its default.
// A repeated key simply overwrites the earlier value. Band names, band centres and the recipe's
// band array share one index order.
constexpr std::string_view kBandKeys[kHueBandCount] = {"red", "orange", "yellow", "green", "aqua", "blue", "purple", "magenta"};
// LCh hue of the colours people mean by these names (sRGB red sits near 40°,
// a clear sky near 260°).
constexpr double kBandCentres[kHueBandCount] = {30, 62, 95, 138, 195, 262, 305, 345};

// Built with append: GCC 12 misreports operator+ chains on strings at -O3 (-Wrestrict).
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) out.append(part);
    return out;
}

// The result is a view into the argument, so it lives no longer than the text behind it. The
// carriage return is in the set so that files with CRLF line ends parse like the others.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool parseNumber(std::string_view s, double& out) {
    s = trim(s);
    // std::from_chars rejects a leading plus sign, which recipes may use for values such as +12.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Requiring the whole text to be consumed makes '12px' an error instead of a silent 12.
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseNumbers(std::string_view s, std::vector<double>& out) {
    out.clear();
    std::string text(s);
    // Commas count as spaces, so '0,0 255,255' and '0 0 255 255' give the same four numbers. Empty
    // text succeeds with an empty list, which is why callers check the count themselves.
    for (char& c : text)
        if (c == ',') c = ' ';
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        double v;
        if (!parseNumber(word, v)) return false;
        out.push_back(v);
    }
    return true;
}

class RecipeParser {
public:
    // The recipe is held by reference and filled in place, so it must outlive the parser.
    RecipeParser(LookRecipe& recipe, std::string file) : recipe_(recipe), file_(std::move(file)) {}

    Status apply(int line, std::string_view key, std::string_view value) {
        // Stored first because fail() and curve() build their messages from it.
        line_ = line;
        if (key == "title") return text(recipe_.title, value);
        if (key == "character") return text(recipe_.character, value);
        if (key == "category") return category(value);
        if (key == "white_balance.temperature") return number(recipe_.temperature, value, -100, 100);
        if (key == "white_balance.tint") return number(recipe_.tint, value, -100, 100);
        if (key == "mix.red") return mixRow(0, value);
        if (key == "mix.green") return mixRow(1, value);
        if (key == "mix.blue") return mixRow(2, value);
        if (key == "curve.master") return curve(recipe_.master, value);
        if (key == "curve.red") return curve(recipe_.red, value);
        if (key == "curve.green") return curve(recipe_.green, value);
        if (key == "curve.blue") return curve(recipe_.blue, value);
        // Fade levels are written on 0-255 in the file and go through level(), which scales them;
        // the plain number() keys are stored as written.
        if (key == "fade.black") return level(recipe_.fadeBlack, value);
        if (key == "fade.white") return level(recipe_.fadeWhite, value);
        if (key == "saturation") return number(recipe_.saturation, value, 0, 3);
        if (key == "vibrance") return number(recipe_.vibrance, value, -1, 1);
        // The wide range admits angles such as -30 or 390, which are stored as given, not wrapped
        // here.
        if (key == "split.shadows.hue") return number(recipe_.shadows.hue, value, -360, 720);
        if (key == "split.shadows.strength") return number(recipe_.shadows.strength, value, 0, 2);
        if (key == "split.highlights.hue") return number(recipe_.highlights.hue, value, -360, 720);
        if (key == "split.highlights.strength") return number(recipe_.highlights.strength, value, 0, 2);
        if (key == "split.balance") return number(recipe_.splitBalance, value, -1, 1);
        if (key == "skin.protect") return number(recipe_.skinProtect, value, 0, 1);
        if (key == "skin.chroma") return number(recipe_.skinChroma, value, 0, 1);
        // Dropping the five characters of 'band.' leaves, for instance, 'red.hue' for band() to
        // split.
        if (key.starts_with("band.")) return band(key.substr(5), value);
        return fail(joined({"unknown key '", key, "'"}));
    }

private:
    Status fail(const std::string& why) const { return Status::failure(file_ + ":" + std::to_string(line_) + ": " + why); }

    Status text(std::string& out, std::string_view value) {
        out = std::string(value);
        return {};
    }

    Status category(std::string_view value) {
        if (value == "Lifestyle")
            recipe_.category = LookCategory::lifestyle;
        else if (value == "City")
            recipe_.category = LookCategory::city;
        else if (value == "Nature")
            recipe_.category = LookCategory::nature;
        else if (value == "Selfie")
            recipe_.category = LookCategory::selfie;
        else
            return fail(joined({"category must be Lifestyle, City, Nature or Selfie, not '", value, "'"}));
        return {};
    }

    Status number(double& out, std::string_view value, double lo, double hi) {
        double v;
        if (!parseNumber(value, v)) return fail(joined({"'", value, "' is not a number"}));
        // The message prints the bounds as integers, which is exact while callers pass whole
        // numbers as they do now. The output is written after the check, so a rejected value
        // leaves the field as it was.
        if (v < lo || v > hi)
            return fail(joined({value, " is outside ", std::to_string(int(lo)), " to ", std::to_string(int(hi))}));
        out = v;
        return {};
    }

    Status level(double& out, std::string_view value) {
        double v;
        // Read into a local first so the recipe receives just the scaled value: 51 is stored as
        // 0.2.
        if (Status s = number(v, value, 0, 255); !s) return s;
        out = v / 255.0;
        return {};
    }

    Status mixRow(int row, std::string_view value) {
        std::vector<double> v;
        // The numbers are the red, green and blue weights for one output channel. They have no
        // range limit and need not add up to 1.
        if (!parseNumbers(value, v) || v.size() != 3) return fail("a mix row is three numbers (red green blue)");
        for (int i = 0; i < 3; ++i) recipe_.mix[row][i] = v[i];
        return {};
    }

    Status curve(MonotoneCurve& out, std::string_view value) {
        std::vector<double> v;
        // Four numbers are the least that make two points, and an odd count would leave an input
        // without its output.
        if (!parseNumbers(value, v) || v.size() < 4 || v.size() % 2 != 0)
            return fail("a curve is two or more 'input,output' pairs on 0-255");
        std::vector<MonotoneCurve::Point> points;
        for (size_t i = 0; i < v.size(); i += 2) {
            if (v[i] < 0 || v[i] > 255 || v[i + 1] < 0 || v[i + 1] > 255) return fail("curve values must lie on 0-255");
            points.push_back({v[i] / 255.0, v[i + 1] / 255.0});
        }
        // The location goes along as the curve's label, so the error below is passed on without
        // the prefix fail() would add.
        auto made = MonotoneCurve::make(std::move(points), file_ + ":" + std::to_string(line_));
        if (!made) return Status::failure(made.error());
        out = *made;
        return {};
    }

    Status band(std::string_view rest, std::string_view value) {
        // 'red.hue' splits into band 'red' and field 'hue'. Without a dot the whole text is the
        // band and the field is empty, which a known band then rejects.
        const auto dot = rest.find('.');
        const std::string_view bandName = rest.substr(0, dot);
        const std::string_view field = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
        for (int b = 0; b < kHueBandCount; ++b) {
            if (kBandKeys[b] != bandName) continue;
            // The position in kBandKeys is also the index into the recipe's bands, so reordering
            // the names would send adjustments to the wrong hues.
            HueBandAdjustment& adj = recipe_.bands[size_t(b)];
            if (field == "hue") return number(adj.hueShift, value, -60, 60);
            if (field == "saturation") return number(adj.saturation, value, 0, 3);
            if (field == "lightness") return number(adj.lightness, value, -40, 40);
            return fail(joined({"a band takes .hue, .saturation or .lightness, not '", field, "'"}));
        }
        return fail(joined({"unknown hue band '", bandName, "' (red, orange, yellow, green, aqua, blue, purple, magenta)"}));
    }

    LookRecipe& recipe_;
    std::string file_;
    int line_ = 0;
};

}  // namespace

std::string_view categoryName(LookCategory category) {
    switch (category) {
        case LookCategory::lifestyle: return "Lifestyle";
        case LookCategory::city: return "City";
        case LookCategory::nature: return "Nature";
        case LookCategory::selfie: return "Selfie";
    }
    // Reached only by a value outside the four enumerators; without it the function could end
    // without returning.
    return "Selfie";
}

// The index is used unchecked, so it must lie from 0 to 7; band 2, yellow, gives 95 degrees.
double hueBandCentre(int band) { return kBandCentres[band]; }

Result<LookRecipe> parseLookRecipe(std::string_view text, const std::string& name, const std::string& file) {
    LookRecipe recipe;
    recipe.name = name;
    RecipeParser parser(recipe, file);
    bool sawCategory = false;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // The remaining text moves on before the line is examined, so skipping a blank line below
        // cannot loop forever. A last line without a newline leaves it empty and ends the loop.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        // Comments go before the split, so a value cannot contain '#': 'title = Mist # soft'
        // yields 'Mist'.
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        // Splitting at the first equals sign lets a value contain further ones.
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            return Result<LookRecipe>::failure(file + ":" + std::to_string(lineNumber) + ": expected 'key = value'");
        const std::string_view key = trim(line.substr(0, eq));
        if (key == "category") sawCategory = true;
        if (Status s = parser.apply(lineNumber, key, trim(line.substr(eq + 1))); !s)
            return Result<LookRecipe>::failure(s.error());
    }
    // The recipe starts out as selfie, so a forgotten category would otherwise pass for a
    // deliberate one.
    if (!sawCategory) return Result<LookRecipe>::failure(file + ": no category");
    return recipe;
}

Result<LookRecipe> loadLookRecipe(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name + ".look";
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<LookRecipe>::failure(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lasts until the call returns, and the recipe keeps copies of its texts,
    // so no view outlives it.
    return parseLookRecipe(text.str(), name, path);
}

}  // namespace brimlux::assetgen
