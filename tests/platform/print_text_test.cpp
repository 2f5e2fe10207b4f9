// PrintText writes the status display's formats itself: every text must be
// byte for byte what the C library's printf writes for the same format and
// values, whichever way it was made.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

class PrintTextTest : public TestSupport::RecordTest {
protected:
    // The text PrintText made, as the trace keeps it, beside snprintf's.
    template <typename... Values>
    void ExpectAsPrintf(const char* format, Values... values) {
        char expected[1024];
        std::snprintf(expected, sizeof(expected), format, values...);
        Record::ClearTrace();
        Plat3D::PrintText(0, 0, 0, 0, format, values...);
        ASSERT_EQ(Record::Trace().size(), 1u);
        ASSERT_EQ(Record::Trace()[0].text, std::string(expected)) << "format \"" << format << "\"";
    }
};

// Ties of the decimal rounding (exact in binary), their neighbours one step
// of the double either way, signs, zeros, subnormals, the edges of the
// formatter's own range and values past it.
std::vector<double> EdgeValues() {
    std::vector<double> v = {0.0,          -0.0,         9.5,          123.456,      30.0,        10.0,
                             10.005,       10.01,        9.995,        -0.02,        -0.001,      -0.005,
                             0.005,        0.125,        0.375,        0.625,        -0.125,      0.5,
                             1.5,          2.5,          -2.5,         0.0625,       0.0005,      0.0015,
                             99999.995,    999999.999,   1e-320,       -1e-320,      5e-324,      1e-10,
                             2147483647.5, -2147483647.5, 2147483647.99, 2147483648.0, -2147483648.0, 1e300,
                             -1e300,       std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    const std::size_t plain = v.size();
    for (std::size_t i = 0; i < plain; ++i) {
        if (std::isfinite(v[i])) {
            v.push_back(std::nextafter(v[i], 1e308));
            v.push_back(std::nextafter(v[i], -1e308));
        }
    }
    // Every tie n/8 of the gauge's range.
    for (int n = -80; n <= 2400; ++n) {
        v.push_back(n / 8.0);
    }
    return v;
}

TEST_F(PrintTextTest, FixedPointTextIsPrintfsForEdgeValues) {
    const char* formats[] = {"%5.2f", "%.2f", "%f", "%.0f", "%.1f", "%.3f", "%8.3f", "%1.2f", "%12.1f", "%.4f",
                             "%.f",   "%05.2f", "%-7.2f", "%+5.2f", "% 5.2f", "%#.0f", "%5.2f s", "t=%5.2f|%.0f"};
    for (double value : EdgeValues()) {
        for (const char* format : formats) {
            ExpectAsPrintf(format, value, value);
        }
    }
}

// Values of every magnitude the formatter takes, and then some.
TEST_F(PrintTextTest, FixedPointTextIsPrintfsForRandomValues) {
    std::mt19937_64 random(20240613);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = random();
        const int scale = static_cast<int>(bits % 80) - 50;  // 2^-50 to 2^29
        const double value = std::ldexp(static_cast<double>(bits >> 11) / 9007199254740992.0, scale) *
                             ((bits & 1) != 0 ? -1.0 : 1.0);
        ExpectAsPrintf("%5.2f", value);
        ExpectAsPrintf("%.0f", value);
        ExpectAsPrintf("%7.3f", value);
    }
    // Cents near every round figure of the gauge, where a sloppy rounding
    // would show.
    for (int cents = -200; cents <= 100000; ++cents) {
        const double value = cents / 100.0 + 0.005;
        ExpectAsPrintf("%5.2f", value);
        ExpectAsPrintf("%5.2f", std::nextafter(value, 0.0));
    }
}

TEST_F(PrintTextTest, IntegersTextsAndEveryOtherFormatAreAsPrintf) {
    const int integers[] = {0, 1, -1, 9, 10, 99999, 999999, 1000000, -99999, -100000, 123456789, INT_MAX, INT_MIN};
    for (int n : integers) {
        ExpectAsPrintf("[%6d]\x95\x43", n);  // [%6d]匹
        ExpectAsPrintf("%d", n);
        ExpectAsPrintf("%1d|%12d", n, n);
        // Formats the status display does not use: flags, precision,
        // length, other conversions.
        ExpectAsPrintf("%-6d|%06d|%+d|% d", n, n, n, n);
        ExpectAsPrintf("%06d", n);
        ExpectAsPrintf("%0d|%+d", n, n);
        ExpectAsPrintf("% d", n);
        ExpectAsPrintf("%.3d|%x|%u", n, n, static_cast<unsigned>(n));
        ExpectAsPrintf("%ld|%hd", static_cast<long>(n), n);
    }
    ExpectAsPrintf("%s", "GAME OVER");
    ExpectAsPrintf("\x96\xBC\x91\x4F\x81\x40%s\x81\x40%d", "ABCDEF", 1200);  // 名前　%s　%d
    ExpectAsPrintf("%c%c|%%|100%%", 'Z', 'a');
    ExpectAsPrintf("%5s|%-3s|%.2s", "ab", "cd", "efgh");
    ExpectAsPrintf("%e|%g|%5.2e", 123.456, 0.0001, -3.0);
    ExpectAsPrintf("no conversion at all");
    ExpectAsPrintf("");
    ExpectAsPrintf("%");
    ExpectAsPrintf("%5.2");
    // A NUL from %c ends the text where printf's ends it.
    ExpectAsPrintf("ab%cde", 0);
}

TEST_F(PrintTextTest, LongTextsAreCutAsPrintfCutsThem) {
    const std::string long1023(1023, 'a');
    const std::string long1030(1030, 'b');
    ExpectAsPrintf("%s", long1023.c_str());
    ExpectAsPrintf("%s", long1030.c_str());
    ExpectAsPrintf("%s%5.2f", long1023.c_str() + 3, 12.5);
    ExpectAsPrintf("%s%d", long1023.c_str() + 2, -12345);
    ExpectAsPrintf(long1030.c_str());
}

}  // namespace
