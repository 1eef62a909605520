#include "TypedValues.h"

#include <gtest/gtest.h>

TEST (TypedValues, FreeSpeedTextIsMillisecondsUnlessMarkedSeconds)
{
    const struct
    {
        const char* text;
        double milliseconds;
    } cases[] = {
        { "1.50 s", 1500.0 }, { "1.5s", 1500.0 }, { "2 S", 2000.0 },  { "10.00 s", 10000.0 },
        { "500", 500.0 },     { "500 ms", 500.0 }, { " 750ms", 750.0 }, { "1e3 ms", 1000.0 },
        { "abc", 0.0 },       { "s", 0.0 },        { "", 0.0 },         { "-2 s", -2000.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (TypedValues::parseMilliseconds (c.text), c.milliseconds) << c.text;
}
