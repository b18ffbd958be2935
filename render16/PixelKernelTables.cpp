/*
 * Builds the plain and the MMX kernel tables that Surface16::Blt indexes with the flags of a blit
 * block. MakeTable starts from an empty table and has PutColumn write one operation's kernel for
 * each flag mode.
 */
#include <utility>

#include "render16/AddKernels.h"
#include "render16/BlendKernels.h"
#include "render16/CopyKernels.h"
#include "render16/PixelKernel.h"
#include "render16/RuleKernels.h"
#include "render16/SubtractFlaggedKernels.h"

namespace {

// Every operation that has kernels; its column gets one per flag mode.
template <class... Ops>
struct KernelOps {};
using AllKernelOps =
    KernelOps<CopyOp, BrightnessOp, BlendOp, AddOp, SubtractOp, RuleSoftOp, RuleHardOp, AddFlaggedOp, SubtractFlaggedOp,
              BlendFlaggedOp, XorOp, BlendUnflaggedDestOp, BlendOnDestKeyOp, AndMaskOp>;

// The flag mode picks the row and the operation code the column, so neighbouring modes of one
// operation lie PixelOp::Count entries apart.
template <class Form, class Op, uint32_t... Flags>
constexpr void PutColumn(PixelKernelTable& table, std::integer_sequence<uint32_t, Flags...>) {
    ((table[Flags * PixelOp::Count + Op::kCode] = KernelOf<Op, Flags, Form>), ...);
}

template <class Form, class... Ops>
constexpr PixelKernelTable MakeTable(KernelOps<Ops...>) {
    // Entries no operation writes stay null, which Blt answers with 0.
    PixelKernelTable table{};
    (PutColumn<Form, Ops>(table, std::make_integer_sequence<uint32_t, FlagMode::Count>{}), ...);
    return table;
}

}  // namespace

constinit PixelKernelTable PixelKernelTablePlain = MakeTable<PlainForm>(AllKernelOps{});
constinit PixelKernelTable PixelKernelTableMmx = MakeTable<MmxForm>(AllKernelOps{});
