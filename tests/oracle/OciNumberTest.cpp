// VARNUM decoding, with bytes worked out by hand from the documented format.
#include "oracle/OciNumber.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TVarnumCase
{
    std::vector<unsigned char> Bytes;
    TOracleValue Expected;
};

TEST(OciNumberTest, VarnumBytesDecodeToExactValues)
{
    const TVarnumCase cases[] = {
        {{1, 0x80}, qint64(0)},
        {{2, 0xC1, 2}, qint64(1)},
        {{3, 0x3E, 100, 102}, qint64(-1)},
        {{2, 0xC2, 2}, qint64(100)},
        {{2, 0xC0, 51}, 0.5},
        {{4, 0xC2, 2, 24, 46}, 123.45},
        {{5, 0x3D, 100, 78, 56, 102}, -123.45},
        {{3, 0xBF, 2, 2}, 0.000101},
        // 2^53 + 1 is exact only as a whole number, not through a double.
        {{9, 0xC8, 91, 8, 20, 93, 55, 75, 10, 94}, qint64(9007199254740993LL)},
        // Beyond what 64 bits and a double hold, every one of Oracle's 38 digits is kept.
        {{11, 0xCA, 13, 35, 57, 79, 91, 13, 35, 57, 79, 91}, TOracleValue::FromNumberText("12345678901234567890")},
        {{20, 0xD3, 13, 35, 57, 79, 91, 13, 35, 57, 79, 91, 13, 35, 57, 79, 91, 13, 35, 57, 79},
         TOracleValue::FromNumberText("12345678901234567890123456789012345678")},
        {{12, 0x3F, 89, 67, 45, 23, 11, 89, 67, 45, 23, 11, 102}, TOracleValue::FromNumberText("-0.12345678901234567890")},
        {{0}, TOracleValue()},
        {{2, 0xC1, 0}, TOracleValue()},
    };
    for (const TVarnumCase& c : cases) {
        const TOracleValue value = DecodeVarnum(c.Bytes.data());
        EXPECT_EQ(value, c.Expected) << "bytes starting " << int(c.Bytes[0]) << " decode to " << value.ToString().toStdString();
    }
}

} // namespace
