// The vector maths routines against the plain scalar functions they stand in for:
// every routine this processor runs (the one chosen, and the AVX2 one where there is
// AVX2) within a few ulps of std::tanh and std::log10 over the whole range, the
// special values exactly, and each value's result independent of where it sits in
// the array and how long the array is.

#include "core/dsp/CpuFeatures.h"
#include "core/dsp/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace kalvex;

namespace
{
struct Routine
{
    std::string name;
    vectormath::Batch batch;
};

/** The chosen tanh routine and, where this processor runs it, the AVX2 one. */
std::vector<Routine> tanhRoutines()
{
    std::vector<Routine> routines { { "best", vectormath::bestTanhBatch() } };

    if (cpu::hasAvx2() && vectormath::avx2TanhBatch() != nullptr)
        routines.push_back ({ "avx2", vectormath::avx2TanhBatch() });

    return routines;
}

/** log10InPlace (the chosen routine) and, where this processor runs it, the AVX2 one. */
std::vector<Routine> log10Routines()
{
    std::vector<Routine> routines { { "log10InPlace", vectormath::log10InPlace } };

    if (cpu::hasAvx2() && vectormath::avx2Log10Batch() != nullptr)
        routines.push_back ({ "avx2", vectormath::avx2Log10Batch() });

    return routines;
}

/** Distance in units in the last place between two finite doubles of the same sign. */
std::int64_t ulpsApart (double a, double b)
{
    const auto ordered = [] (double x)
    {
        std::int64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };

    const auto d = ordered (a) - ordered (b);
    return d < 0 ? -d : d;
}

/** Values from 1e-300 to about 1e300 on a fine logarithmic grid, plus the awkward ones. */
std::vector<double> positiveValues()
{
    std::vector<double> values;

    for (double e = -300.0; e <= 300.0; e += 0.0137)
        values.push_back (std::pow (10.0, e));

    for (double x : { std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                      std::numeric_limits<double>::max(), 1.0, 10.0, 100.0, 0.1, 0.5, 2.0, 19.0, 22.0, 710.0 })
        values.push_back (x);

    return values;
}

/** Runs values through a routine in runs of 1 to 9 values, so every lane and tail is used. */
std::vector<double> runInPieces (const Routine& routine, std::vector<double> values)
{
    std::size_t i = 0;
    for (int piece = 1; i < values.size(); piece = piece % 9 + 1)
    {
        const auto count = std::min<std::size_t> ((std::size_t) piece, values.size() - i);
        routine.batch (values.data() + i, (int) count);
        i += count;
    }
    return values;
}

// The routines promise "within a few ulps" of the scalar functions.
constexpr std::int64_t maxUlps = 4;
} // namespace

TEST (VectorMath, TanhIsWithinAFewUlpsOfTheScalarFunction)
{
    auto values = positiveValues();
    for (double x : positiveValues())
        values.push_back (-x);
    for (double x = -25.0; x <= 25.0; x += 0.001)  // where tanh turns
        values.push_back (x);

    for (const auto& routine : tanhRoutines())
    {
        const auto results = runInPieces (routine, values);
        std::int64_t worst = 0;

        for (std::size_t i = 0; i < values.size(); ++i)
        {
            const auto expected = std::tanh (values[i]);
            ASSERT_TRUE (std::isfinite (results[i])) << routine.name << " tanh(" << values[i] << ")";
            ASSERT_EQ (std::signbit (results[i]), std::signbit (expected)) << routine.name << " tanh(" << values[i] << ")";
            const auto apart = ulpsApart (results[i], expected);
            ASSERT_LE (apart, maxUlps) << routine.name << " tanh(" << values[i] << ") = " << results[i]
                                       << ", scalar " << expected;
            worst = std::max (worst, apart);
        }

        RecordProperty (routine.name + "_tanh_worst_ulps", (int) worst);
    }
}

TEST (VectorMath, Log10IsWithinAFewUlpsOfTheScalarFunction)
{
    const auto values = positiveValues();

    for (const auto& routine : log10Routines())
    {
        const auto results = runInPieces (routine, values);

        for (std::size_t i = 0; i < values.size(); ++i)
        {
            const auto expected = std::log10 (values[i]);
            ASSERT_TRUE (std::isfinite (results[i])) << routine.name << " log10(" << values[i] << ")";

            // Near 1 the result is near 0, where ulps are tiny: compare absolutely there.
            if (std::abs (expected) < 1.0e-6)
                ASSERT_NEAR (results[i], expected, 1.0e-15) << routine.name << " log10(" << values[i] << ")";
            else
                ASSERT_LE (ulpsApart (results[i], expected), maxUlps)
                    << routine.name << " log10(" << values[i] << ") = " << results[i] << ", scalar " << expected;
        }
    }
}

TEST (VectorMath, SpecialValuesComeOutAsFromTheScalarFunctions)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const std::vector<double> tanhIn { 0.0, -0.0, inf, -inf, 1.0e6, -1.0e6 };
    const std::vector<double> log10In { 1.0, 0.0, -0.0, inf, -1.0, -inf };

    for (const auto& routine : tanhRoutines())
    {
        const auto out = runInPieces (routine, tanhIn);
        for (std::size_t i = 0; i < tanhIn.size(); ++i)
        {
            const auto expected = std::tanh (tanhIn[i]);
            EXPECT_EQ (out[i], expected) << routine.name << " tanh(" << tanhIn[i] << ")";
            EXPECT_EQ (std::signbit (out[i]), std::signbit (expected)) << routine.name << " tanh(" << tanhIn[i] << ")";
        }

        auto nan = std::vector<double> { std::numeric_limits<double>::quiet_NaN() };
        routine.batch (nan.data(), 1);
        EXPECT_TRUE (std::isnan (nan[0])) << routine.name << " tanh(NaN)";
    }

    for (const auto& routine : log10Routines())
    {
        const auto out = runInPieces (routine, log10In);
        for (std::size_t i = 0; i < log10In.size(); ++i)
        {
            const auto expected = std::log10 (log10In[i]);
            if (std::isnan (expected))
                EXPECT_TRUE (std::isnan (out[i])) << routine.name << " log10(" << log10In[i] << ")";
            else
                EXPECT_EQ (out[i], expected) << routine.name << " log10(" << log10In[i] << ")";
        }
    }
}

TEST (VectorMath, AValuesResultDoesNotDependOnWhereItSits)
{
    const std::vector<double> pool { 0.3, -1.7, 2.9, 1.0e-3, -0.04, 7.5, 0.999, -12.0, 3.3, 0.61, -0.2 };

    auto routines = tanhRoutines();
    for (auto& r : log10Routines())
        routines.push_back ({ r.name + " log10", r.batch });

    for (const auto& routine : routines)
    {
        const auto isLog = routine.name.find ("log10") != std::string::npos;

        for (std::size_t count = 1; count <= pool.size(); ++count)
        {
            for (std::size_t start = 0; start + count <= pool.size(); ++start)
            {
                std::vector<double> run (pool.begin() + (std::ptrdiff_t) start, pool.begin() + (std::ptrdiff_t) (start + count));
                if (isLog)
                    for (auto& v : run)
                        v = std::abs (v);

                auto together = run;
                routine.batch (together.data(), (int) count);

                for (std::size_t i = 0; i < count; ++i)
                {
                    double alone = run[i];
                    routine.batch (&alone, 1);
                    ASSERT_EQ (std::memcmp (&alone, &together[i], sizeof alone), 0)
                        << routine.name << ": " << run[i] << " at " << i << " of " << count;
                }
            }
        }
    }
}
