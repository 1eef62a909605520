/*
 * Table-driven checks of two TypedValues parsers: parseMilliseconds turns typed speed text into
 * milliseconds, and leadingNumber splits a number off the front of a string and returns its value
 * and the rest.
 */
#include "TypedValues.h"

#include <gtest/gtest.h>

TEST (TypedValues, FreeSpeedTextIsMillisecondsUnlessMarkedSeconds)
{
    // A bare number or an "ms" suffix means milliseconds, and an "s" in either case multiplies by
    // 1000, so "1.5s" gives 1500. Text with no number gives 0.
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

TEST (TypedValues, LeadingNumberEndsWhereTheNumberDoes)
{
    // Without the exponent flag, "1.5e3 s" stops at 1.5. An "e" with no digits after it stays in
    // the rest, and a leading space finds no number.
    const struct
    {
        const char* text;
        bool withExponent;
        bool found;
        double value;
        const char* rest;
    } cases[] = {
        { "1.5e3 s", true, true, 1500.0, " s" }, { "1.5e3 s", false, true, 1.5, "e3 s" },
        { "1.5e s", true, true, 1.5, "e s" },    { "-.25dB", false, true, -0.25, "dB" },
        { "+7", false, true, 7.0, "" },          { "12.", true, true, 12.0, "" },
        { ".", false, false, 0.0, "" },          { "-", true, false, 0.0, "" },
        { "inf", true, false, 0.0, "" },         { " 3", false, false, 0.0, "" },
    };

    for (const auto& c : cases)
    {
        const auto number = TypedValues::leadingNumber (c.text, c.withExponent);
        ASSERT_EQ (number.has_value(), c.found) << c.text;

        if (number)
        {
            EXPECT_EQ (number->value, c.value) << c.text;
            EXPECT_EQ (number->rest, c.rest) << c.text;
        }
    }
}
