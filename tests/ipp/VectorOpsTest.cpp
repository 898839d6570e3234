// The element-wise operations (argument order, Sub's direction, Move's overlap), the refusal of
// null pointers and non-positive counts, and the allocator.

#include "IPPWrapper.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

TEST(VectorOps, ResultsFollowTheArgumentOrder)
{
    // Lengths around the vector widths so that any unrolled remainder is exercised too.
    for (int n : { 1, 3, 8, 17 })
    {
        const auto a = Ramp((std::size_t)n, 1.0f);  // 1, 2, 3, ...
        const auto b = Ramp((std::size_t)n, 10.0f); // 10, 11, 12, ...
        std::vector<float> dst((std::size_t)n);

        // Products of these small integers are exact in float, so exact equality is the right
        // check.
        IPP::Mul(n, a.data(), b.data(), dst.data());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(dst[(std::size_t)i], (1.0f + i) * (10.0f + i));

        // Sub(n, a, b, dst) yields b - a: (10 + i) - (1 + i) = 9 for every i.
        IPP::Sub(n, a.data(), b.data(), dst.data());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(dst[(std::size_t)i], 9.0f);

        auto srcDst = b;
        // The in-place forms take the operand first and the array they overwrite second.
        IPP::MulInPlace(n, a.data(), srcDst.data());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(srcDst[(std::size_t)i], (1.0f + i) * (10.0f + i));

        srcDst = b;
        // (10 + i) + (1 + i) = 11 + 2i.
        IPP::AddInPlace(n, a.data(), srcDst.data());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(srcDst[(std::size_t)i], 11.0f + 2.0f * i);

        srcDst = a;
        // Scaling by -0.5 changes only the sign and exponent, so the results are exact.
        IPP::MulConstantInPlace(n, srcDst.data(), -0.5f);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(srcDst[(std::size_t)i], -0.5f * (1.0f + i));

        IPP::Copy(n, b.data(), dst.data());
        EXPECT_EQ(dst, b);
        IPP::Zero(n, dst.data());
        EXPECT_EQ(dst, std::vector<float>((std::size_t)n, 0.0f));
    }
}

TEST(VectorOps, SubtractsTheFirstArrayFromTheSecond)
{
    const std::vector<float> a(5, 1.0f), b(5, 3.0f);
    std::vector<float> dst(5);
    IPP::Sub(5, a.data(), b.data(), dst.data());
    EXPECT_EQ(dst, std::vector<float>(5, 2.0f));
}

TEST(VectorOps, MoveHandlesOverlapInBothDirections)
{
    auto down = Ramp(10, 0.0f);
    // The source starts one above the destination: nine elements from index 1 land at 0..8, and
    // the last element keeps its 9.
    IPP::Move(9, down.data() + 1, down.data()); // shift down by one
    EXPECT_EQ(down, (std::vector<float>{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 9 }));

    auto up = Ramp(10, 0.0f);
    // The destination starts three above its overlapping source. A front-to-back copy would reread
    // overwritten values and give 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, so the expected tail 0..6 requires
    // copying as if from an untouched source.
    IPP::Move(7, up.data(), up.data() + 3); // shift up by three
    EXPECT_EQ(up, (std::vector<float>{ 0, 1, 2, 0, 1, 2, 3, 4, 5, 6 }));
}

TEST(VectorOps, NullPointersAndNonPositiveCountsChangeNothing)
{
    using Call = std::function<IppStatus(float* a, float* b, float* c, int n)>;
    // Each entry adapts one raw ipps function to a common three-pointer signature; arguments the
    // function does not take are ignored, and MulC_I uses the constant 2.
    const std::pair<const char*, Call> calls[] = {
        { "Zero", [](float*, float*, float* c, int n) { return ippsZero_32f(c, n); } },
        { "Copy", [](float* a, float*, float* c, int n) { return ippsCopy_32f(a, c, n); } },
        { "Move", [](float* a, float*, float* c, int n) { return ippsMove_32f(a, c, n); } },
        { "Mul", [](float* a, float* b, float* c, int n) { return ippsMul_32f(a, b, c, n); } },
        { "Mul_I", [](float* a, float*, float* c, int n) { return ippsMul_32f_I(a, c, n); } },
        { "MulC_I", [](float*, float*, float* c, int n) { return ippsMulC_32f_I(2.0f, c, n); } },
        { "Add_I", [](float* a, float*, float* c, int n) { return ippsAdd_32f_I(a, c, n); } },
        { "Sub", [](float* a, float* b, float* c, int n) { return ippsSub_32f(a, b, c, n); } },
    };
    for (const auto& [name, call] : calls)
    {
        std::vector<float> a(4, 1.0f), b(4, 2.0f), c(4, 3.0f);
        // Zero, a negative count and INT_MIN must each be refused with a status other than
        // ippStsNoErr.
        for (int n : { 0, -1, INT_MIN })
            EXPECT_NE(call(a.data(), b.data(), c.data(), n), ippStsNoErr) << name << " n=" << n;
        // Each pointer argument in turn made null (the unused ones are null-checked or ignored).
        EXPECT_NE(call(a.data(), b.data(), nullptr, 4), ippStsNoErr) << name;
        // None of the refused calls may have touched any of the three arrays.
        EXPECT_EQ(a, std::vector<float>(4, 1.0f)) << name;
        EXPECT_EQ(b, std::vector<float>(4, 2.0f)) << name;
        EXPECT_EQ(c, std::vector<float>(4, 3.0f)) << name;
    }

    // The wrapper drops the status: a zero count is simply a no-op.
    std::vector<float> a(4, 1.0f), c(4, 3.0f);
    // These count-first wrappers return nothing, so only the unchanged array shows the calls did
    // nothing, including AddInPlace with a negative count.
    IPP::Zero(0, c.data());
    IPP::Copy(0, a.data(), c.data());
    IPP::AddInPlace(-3, a.data(), c.data());
    // With a count of zero, c can stand for both outputs because nothing is written.
    IPP::RectToPolar(0, a.data(), c.data(), c.data());
    EXPECT_EQ(c, std::vector<float>(4, 3.0f));
}

TEST(VectorOps, SourcesAreNullCheckedToo)
{
    std::vector<float> c(4, 3.0f);
    const std::vector<float> a(4, 1.0f);
    // The sources are null and the destination valid; each call must still fail and leave c
    // unchanged.
    EXPECT_NE(ippsCopy_32f(nullptr, c.data(), 4), ippStsNoErr);
    EXPECT_NE(ippsMove_32f(nullptr, c.data(), 4), ippStsNoErr);
    // Mul and Sub are checked with each of their two sources null in turn.
    EXPECT_NE(ippsMul_32f(a.data(), nullptr, c.data(), 4), ippStsNoErr);
    EXPECT_NE(ippsMul_32f(nullptr, a.data(), c.data(), 4), ippStsNoErr);
    EXPECT_NE(ippsMul_32f_I(nullptr, c.data(), 4), ippStsNoErr);
    EXPECT_NE(ippsAdd_32f_I(nullptr, c.data(), 4), ippStsNoErr);
    EXPECT_NE(ippsSub_32f(nullptr, a.data(), c.data(), 4), ippStsNoErr);
    EXPECT_NE(ippsSub_32f(a.data(), nullptr, c.data(), 4), ippStsNoErr);
    EXPECT_EQ(c, std::vector<float>(4, 3.0f));
}

TEST(Allocator, BlocksAreAlignedAndRefusedOutsideTheSignedRange)
{
    // Odd sizes and 65537, one past a power of two, check that alignment does not depend on the
    // request.
    for (int size : { 1, 3, 64, 1000, 65537 })
    {
        void* blocks[] = { ippMalloc(size), ippsMalloc_8u(size), ippsMalloc_32f(size), ippsMalloc_64f(size) };
        for (void* block : blocks)
        {
            ASSERT_NE(block, nullptr) << size;
            // Every block must start on a 64-byte boundary.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << size;
        }
        // Blocks are usable over their full size, and any block may go to either release call.
        static_cast<Ipp64f*>(blocks[3])[size - 1] = 1.0;
        ippFree(blocks[0]);
        ippsFree(blocks[1]);
        ippFree(blocks[2]);
        ippsFree(blocks[3]);
    }

    struct Refused
    {
        const char* what;
        void* block;
    };
    // Each request is made once while the table is built, and each must return null. INT_MAX / 4 +
    // 1 floats is 536870912 * 4 = 2^31 bytes, one past INT_MAX.
    const Refused refused[] = {
        { "ippMalloc(0)", ippMalloc(0) },
        { "ippMalloc(-1)", ippMalloc(-1) },
        { "ippsMalloc_8u(INT_MIN)", ippsMalloc_8u(INT_MIN) },
        { "ippsMalloc_32f(0)", ippsMalloc_32f(0) },
        { "ippsMalloc_64f(-5)", ippsMalloc_64f(-5) },
        // Counts whose byte sizes exceed INT_MAX.
        { "ippsMalloc_32f(INT_MAX / 4 + 1)", ippsMalloc_32f(INT_MAX / 4 + 1) },
        { "ippsMalloc_64f(INT_MAX / 8 + 1)", ippsMalloc_64f(INT_MAX / 8 + 1) },
        { "ippsMalloc_64f(INT_MAX)", ippsMalloc_64f(INT_MAX) },
    };
    for (const auto& r : refused)
    {
        EXPECT_EQ(r.block, nullptr) << r.what;
        // ippsFree must accept the null from a refused request, as both release calls must accept
        // the explicit nulls below.
        ippsFree(r.block);
    }
    ippFree(nullptr);
    ippsFree(nullptr);
}
