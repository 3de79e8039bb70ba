// Memory estimates (kxmem1, kxmem2) and the memory report (kxtmem).
#include "memory/memory_estimates.hpp"

#include <algorithm>

#include "files/kxdebg.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/qrinc1.hpp"
#include "memory/string_stores.hpp"
#include "platform/edit_format.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_report_numbers.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"

namespace {

constexpr float bytes_to_mb = 1.0f / 1048576.0f;  // 2^-20
constexpr float bytes_to_kb = 1.0f / 1024.0f;     // 2^-10
constexpr std::int32_t debug_memory = 96;         // debug switch of the memory lines

// Bytes of one real and one integer.
void element_bytes(std::int32_t& r, std::int32_t& i, std::string& errmes) {
    // Element sizes are fetched at run time, so the formulas below carry them as factors instead
    // of assuming 4 bytes.
    vtbnf1("chprl", r, errmes);
    vtbnf1("chpi", i, errmes);
}

// Integer products are whole numbers: formed exactly (they equal the 4-byte product wherever that
// fits), then taken as a real.
inline float real_of(std::int64_t v) { return static_cast<float>(v); }

// Expects bytes, so element counts must be multiplied by their element size before they get here;
// 3145728 bytes give the figure 3.
str mb(float bytes) { return m_str::str_from_re(bytes * bytes_to_mb); }
str num(std::int32_t v) { return m_str::str_from_int(v); }

// A figure in F style, 2 decimals below 10000, 1 decimal from 10000 on, without padding.
std::string figure_text(float value, std::string& errmes) {
    std::string field(10, ' ');
    std::int32_t len = 0;
    // The field is 10 wide and the decimals depend on the value: 9999.5 is asked for with 2
    // decimals, 10000 with 1. The trailing blanks of the field are then trimmed, so the figure can
    // stand inside a sentence.
    kxr2dnc(value, "F", 10, value < 10000.0f ? 2 : 1, 0, field, len, errmes);
    return std::string(vt::trim_right(field));
}

// A figure written with (F10.1), leading blanks kept.
std::string f10_1(float value) { return std::string(vt::trim_right(vtfmt::format_real(value, "(F10.1)"))); }

// The answer follows the solution method set in qrinc1. In kxmem1 it decides between mmsbt + 3 and
// 2 reals per xbncol entry, and whether xrcow is counted.
bool gragg_or_midpoint() { return traits(qrinc1::method).leapfrog; }

// The caller code also steers sizes later on: kxmem2 counts extra arrays for "qr", and kxmem1
// doubles a printed figure for "kx". A third code would match neither, so it is stopped here.
void check_caller(std::string_view routine, std::string_view caller, std::string& errmes) {
    if (caller == "kx" || caller == "qr") return;
    errmes = "E-Unexpected CALLER";
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

// The order of the tests matters: both the declared count and the real size of debg must reach 96
// before element 96 is read, and short-circuit evaluation keeps a shorter array from being
// indexed.
bool debug_on(std::int32_t mmdebg, const vt::array1<std::int32_t>& debg) {
    return mmdebg >= debug_memory && static_cast<std::int32_t>(debg.size()) >= debug_memory &&
           debg(debug_memory) != 0;
}

}  // namespace

// Sums up element counts and bytes, turns them into one byte total, then splits that total into
// the kxmemwf fields which kxtmem later combines according to what can be shared. It must
// therefore run before kxtmem, even when nothing is printed. Whether this is a simulation is read
// from qrinc1 here, while kxmem2 and kxtmem take it as an argument.
void kxmem1(std::string_view caller, bool doshck, bool doeq, bool doeqmd, bool scaleq, std::int32_t tlval,
            std::int32_t xmncol, std::int32_t xmnrow, std::int32_t xmcomp, std::int32_t newterr_dim,
            double xmnrowdouble, double xmncoldouble, double xmcompdouble, std::int32_t tpucm, std::int32_t xsmres,
            std::int32_t xbncol, std::int32_t xrcow, std::int32_t /*xmcndr*/, std::int32_t mmsbt,
            std::int32_t nsint, bool autacc, std::int32_t nmstsl, std::string& errmes) {
    vt_callinfo::scope ci("KXMEM1");
    check_caller("KXMEM1", caller, errmes);
    const bool pgdsim = qrinc1::pgdsim;
    std::int32_t ir = 0, ii = 0;
    element_bytes(ir, ii, errmes);
    // Double copies of the element sizes make the formulas with nc, nr and cp evaluate in double,
    // while the 8-byte copies below serve the exact integer products.
    const double r = ir, i = ii;
    const double nc = xmncoldouble, nr = xmnrowdouble, cp = xmcompdouble;
    const std::int64_t r8 = ir, i8 = ii, xbncol8 = xbncol, mmsbt8 = mmsbt;

    // Running totals in single precision; terms with the condensed sizes are taken in double.
    float mstsolmem = 0.0f, vnfgamem = 0.0f, dimmvmem = 0.0f, sol1mem = 0.0f;
    // imem and rmem count elements, not bytes, and start from the integer and real coefficient
    // counts. They become bytes only when tmem1 is formed.
    float imem = static_cast<float>(qrinc4::tpicmdouble);
    float rmem = static_cast<float>(qrinc4::tprcmdouble);
    // Unlike imem and rmem, this one counts bytes directly, so it enters tmem1 without a factor.
    float cmem = 0.0f;
    // The sum is formed in double and rounded once to single precision, so a term is not rounded
    // on its own before it is added.
    const auto add = [](float& total, double term) { total = static_cast<float>(total + term); };

    // Condensed-system arrays.
    float xmncolmem = 0.0f, xmnrowmem = 0.0f, mcomem = 0.0f, mmlistmem = 0.0f;
    std::int32_t mmlistuse = 0;
    if (doeqmd) {
        add(imem, 2.0 * nc + 1.0);
        add(rmem, 4.0 * nc);
        // A plain assignment is enough because cmem is still zero here. With nc = 100 and mmsbt =
        // 3 it gives 500 + 400 = 900 bytes.
        cmem = static_cast<float>(5.0 * nc + nc * (mmsbt + 1.0));
        xmncolmem = static_cast<float>((2.0 * i + 3.0 * r + 6.0 + mmsbt) * nc + 1.0);
        // Each condensed row takes mmsbt + 1 reals. xmnrowmem repeats that in bytes, with one
        // integer on top, for the detail line only.
        add(rmem, (mmsbt + 1.0) * nr);
        xmnrowmem = static_cast<float>((mmsbt + 1.0) * r * nr + i);
        add(rmem, cp);
        add(rmem, cp);
        mcomem = static_cast<float>((r + 3.0 * i) * cp);
        // The printed length is xmncol + 1, the same 1 + nc used in the two sizes below. For nc =
        // 100 and 4-byte integers that is 404 integers, or 1616 bytes.
        mmlistuse = xmncol + 1;
        add(imem, 4.0 * (1.0 + nc));
        mmlistmem = static_cast<float>(4.0 * (1.0 + nc) * i);
    }

    // Simulation arrays.
    float mmshkmem = 0.0f, xbncolmem8 = 0.0f, xbncolmem = 0.0f, levresmem = 0.0f;
    std::int32_t mmshkuse = 0, dvnfgause = 0, dimmvuse = 0, dlevresuse = 0;
    // Fixed small work sizes, 26 integers and 5 reals, hold unless a simulation replaces them
    // below with sizes that grow with the condensed rows.
    float imemhere = 26.0f, rmemhere = 5.0f;
    if (pgdsim || doshck) {
        // The same count is formed twice: as an integer for the report line, and in double as shk
        // for the totals. With 100 columns, 60 rows and 5 components both are 46.
        mmshkuse = xmncol - xmnrow + xmcomp + 1;
        const double shk = nc - nr + cp + 1.0;
        add(rmem, shk);
        mmshkmem = static_cast<float>(shk * r);
        // Updated coefficients count only in a simulation, matching updatedcoeffmem below, which
        // is zero otherwise. A term counted in one place but not in the other would upset the
        // subtraction that yields unshareablekxmem1.
        if (pgdsim) rmem += static_cast<float>(tpucm);
        rmem += static_cast<float>(xsmres);
        // Used only for the comparison line in the report; it enters neither the totals nor the
        // kxmemwf fields.
        xbncolmem8 = real_of(((4 * mmsbt8 + 17) * r8 + 2 * i8 + 28) * xbncol8);
        rmem += real_of(2 * xbncol8);
        xbncolmem = real_of(2 * xbncol8 * r8);
        rmem += static_cast<float>(newterr_dim);
        // One real for each of mmsbt + 1 entries, each xbncol element and each of nmstsl
        // solutions. With mmsbt = 3, xbncol = 1000 and nmstsl = 4 this is 16000 reals, or 64000
        // bytes at 4 bytes each.
        const std::int64_t t = (mmsbt8 + 1) * xbncol8 * nmstsl;
        rmem += real_of(t);
        mstsolmem = real_of(t * r8);
        // Full-length arrays are needed only with several subintervals or automatic accuracy;
        // otherwise each has length 1. kxtmem uses the same condition to decide whether the
        // sharing of these arrays matters.
        const std::int64_t cols = (nsint > 1 || autacc) ? xbncol8 : 1;
        dvnfgause = static_cast<std::int32_t>(cols);
        // Already in bytes, 6 per element, which is why it goes into cmem below and not into a
        // count of elements.
        vnfgamem = real_of(6 * cols);
        rmem += real_of(4 * cols);
        imem += real_of(cols);
        cmem += real_of(cols);
        dimmvuse = static_cast<std::int32_t>(cols);
        // Bytes of the four reals, one integer and one character per element that were added
        // separately above: 21 bytes per element when reals and integers take 4 bytes.
        dimmvmem = real_of(cols * (4 * r8 + i8 + 1));
        cmem += vnfgamem;
        dlevresuse = pgdsim ? xbncol : 1;
        rmem += static_cast<float>(dlevresuse);
        levresmem = real_of(dlevresuse * r8);
        // Reals per xbncol element: with mmsbt = 3 a leapfrog method needs 6, another method 2.
        // rmem and sol1mem must use the same factor, since the bytes are later subtracted from the
        // total.
        const std::int64_t f = gragg_or_midpoint() ? mmsbt8 + 3 : 2;
        rmem += real_of(f * xbncol8);
        sol1mem = real_of(f * xbncol8 * r8);
        if (pgdsim) {
            if (gragg_or_midpoint()) rmem += static_cast<float>(xrcow);
            // These replace the fixed 26 and 5. With nr = 10 and scaling on they are 197 integers
            // and 110 + 20 = 130 reals.
            imemhere = static_cast<float>(19.0 * nr + 7.0);
            rmemhere = static_cast<float>(11.0 * nr + (scaleq ? 2.0 * nr : 0.0));
        }
    }
    // Taken in bytes before the same counts join imem and rmem, so this part can be separated from
    // tmem1 again further down.
    const float sim1mem = imemhere * static_cast<float>(ii) + rmemhere * static_cast<float>(ir);
    imem += imemhere;
    rmem += rmemhere;
    rmem += real_of(4 * static_cast<std::int64_t>(tlval));
    const float mmlvalmem = real_of(4 * static_cast<std::int64_t>(tlval) * r8);
    // Bytes of work space used with the condensed columns: one integer, four reals and five
    // characters per column, then two reals per xbncol element and the tlval reals. With nc = 100
    // and 4-byte elements the first term is 2500.
    const float simwkmem = static_cast<float>(nc * (i + 4.0 * r + 5.0) + static_cast<double>(2 * xbncol8 * r8) +
                                              static_cast<double>(mmlvalmem));
    // The only place where the counts become bytes. A size added to imem or rmem after this line
    // would be missing from the total.
    const float tmem1 = cmem + imem * static_cast<float>(ii) + rmem * static_cast<float>(ir);

    // Fields of the report.
    using namespace kxmemwf;
    // Locals with the same names hide the namespace members in spite of the using directive, so
    // these fields need the kxmemwf prefix. Without it the assignment would set the local to
    // itself.
    kxmemwf::tmem1 = tmem1;
    coeffmem = static_cast<float>(i * qrinc4::tpicmdouble + r * qrinc4::tprcmdouble);
    // Uses the same simulation test as the rmem term above, so the field and the total agree on
    // whether updated coefficients are present.
    updatedcoeffmem = pgdsim ? real_of(tpucm * r8) : 0.0f;
    variablesmem = real_of(xsmres * r8);
    formulasmem = coeffmem + updatedcoeffmem;
    submatricesmem = mcomem;
    kxmemwf::mstsolmem = mstsolmem;
    kxmemwf::vnfgamem = vnfgamem;
    kxmemwf::dimmvmem = dimmvmem;
    // When neither case holds, the field keeps the value it had before the call. The sums below
    // read the field, not the local of the same name.
    if (pgdsim || doshck) kxmemwf::sol1mem = sol1mem;
    // Leaves out the nonzero storage, whose size is not an argument here; kxtmem adds it from the
    // counts it is given.
    lusolvememexcmmnz = sim1mem + mstsolmem;
    // This field and the next two each describe what one phase needs at once, so they overlap on
    // purpose: the coefficients, for example, are in both the backsolve and the update figure.
    // They are meant for a maximum, not for adding together.
    backsolvemem = coeffmem + variablesmem + dimmvmem + kxmemwf::sol1mem + mstsolmem;
    updatemem = formulasmem + variablesmem;
    extrapmem = mstsolmem + dimmvmem + vnfgamem;
    // What remains of the total after the separately kept parts are taken out. updatemem already
    // covers coefficients, updated coefficients and variables, so none of these is subtracted
    // again. A new array added to the totals lands in this remainder unless it is also given a
    // part of its own.
    unshareablekxmem1 = tmem1 - updatemem - (mstsolmem + dimmvmem + vnfgamem + kxmemwf::sol1mem) -
                        (sim1mem + simwkmem) - submatricesmem;

    // Stands after the last field assignment, so kxtmem finds its input whether or not debug
    // output is on.
    if (kxdebg::debg(debug_memory) == 0) return;
    using vt_output::vt_to_out_1;
    using vt_output::vt_to_out_3;
    using vt_output::vt_to_out_5;
    vt_to_out_3(vt_output::out_mode::terminal, 0,
                "\\\\n Memory required for coefficient and sim-related\\\\n  arrays (KXMEM1 part) in this program "
                "will be\\\\n   approximately ",
                figure_text(tmem1 * bytes_to_mb, errmes), " MB (megabytes).");
    vt_to_out_5(vt_output::out_mode::terminal, 0, "  [This includes ", mb(coeffmem),
                " MB for the Coefficients and\\\\n   ", mb(pgdsim ? real_of(tpucm * r8) : 0.0f),
                " MB for the Updated Coefficients.]");
    if (pgdsim) {
        // The doubling for "kx" affects this printed figure only; variablesmem and the totals
        // count the variables once.
        const std::int64_t v = xsmres * r8 * (caller == "kx" ? 2 : 1);
        vt_to_out_3(vt_output::out_mode::terminal, 0, "  [It also includes ", mb(real_of(v)),
                    " MB for the Variables.]");
    }
    if (doeq)
        vt_to_out_1(vt_output::out_mode::terminal, 0,
                    "  [This does NOT include memory related to MMNZ,MMNZ1.]");
    vt_to_out_1(vt_output::out_mode::terminal, 0,
                "  [Some of the associated arrays may not have been allocated memory at this\\\\n   point.]");
    // The detail lines follow the same conditions as the sizing branches, since outside them these
    // figures are still zero.
    if (doeqmd) {
        vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n  [XMNROWMEM=", mb(xmnrowmem),
                    " MB (MMNROW=", num(xmnrow), ").]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [XMNCOLMEM=", mb(xmncolmem),
                    " MB (MMNCOL=", num(xmncol), ").]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [MMLISTMEM=", mb(mmlistmem),
                    " MB (MMLIST=", num(mmlistuse), ").]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [MCOMEM=", mb(mcomem), " MB (MMCOMP=", num(xmcomp),
                    ").]");
    }
    if (pgdsim || doshck) {
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [XBNCOLMEM=", mb(xbncolmem),
                    " MB (MBNCOL=", num(xbncol), ").]");
        vt_to_out_3(vt_output::out_mode::terminal, 0, "  [XBNCOLMEM was ", mb(xbncolmem8),
                    " MB for Release 8.0.]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [MMSHKMEM=", mb(mmshkmem),
                    " MB (MMSHKUSE=", num(mmshkuse), ").]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [DIMMVMEM=", mb(dimmvmem),
                    " MB (DIMMVUSE=", num(dimmvuse), ").]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [VNFGAMEM=", mb(vnfgamem),
                    " MB (DVNFGAUSE=", num(dvnfgause), ").]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [LEVRESMEM is ", mb(levresmem),
                    " MB (DLEVRESUSE=", num(dlevresuse), ").]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [SOL1MEM is ", mb(sol1mem),
                    " MB (MBNCOL=", num(xbncol), ").]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [MSTSOLMEM is ", mb(mstsolmem),
                    " MB (MBNCOL=", num(xbncol), ").]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, "  [MMLVALMEM is ", mb(mmlvalmem),
                    " MB (TLVAL=", num(tlval), ").]");
        vt_to_out_3(vt_output::out_mode::terminal, 0, "  [SIMWKMEM is ", mb(simwkmem), " MB.]");
    }
    // Printed in either case, because these fields are set on each call; they are the building
    // blocks of the shared estimate in kxtmem.
    vt_to_out_5(vt_output::out_mode::terminal, 0, "  [FormulasMem is ", mb(formulasmem),
                " MB, LUSolveMemExcMMNZ is ", mb(lusolvememexcmmnz), " MB.]");
    vt_to_out_5(vt_output::out_mode::terminal, 0, "  [BacksolveMem is ", mb(backsolvemem),
                " MB, UpdateMem is ", mb(updatemem), " MB.]");
    vt_to_out_5(vt_output::out_mode::terminal, 0, "  [ExtrapMem is ", mb(extrapmem),
                " MB, UnShareableKXMem1 is ", mb(unshareablekxmem1), " MB.]");
    vt_to_out_5(vt_output::out_mode::terminal, 0, "  [SubmatricesMem is ", mb(submatricesmem),
                " MB, Sim1Mem is ", mb(sim1mem), " MB.]");
}

// Works like kxmem1, with separate counts of integers, reals and characters, but in exact 8-byte
// integers, and leaves only the total tmem2 in kxmemwf. kxtmem treats that total as memory that
// cannot be shared, so this routine must also have run before it.
void kxmem2(std::string_view caller, bool doeq, bool pgdsim, std::int32_t tcsmvc, std::int32_t xnumig,
            std::int32_t xcsrig, std::int32_t xnumst, std::int32_t xnumss, std::int32_t numcs, std::int32_t ncsstn,
            std::int32_t xnumwr, std::int32_t numrd, std::int32_t xnumfl, std::int32_t numvc, std::int32_t nvcstn,
            std::int32_t numeq, std::int32_t neqstn, std::int32_t numcvc, std::int32_t numbvc, std::int32_t xcvcsn,
            std::int32_t xbvcsn, std::int32_t dmmtog, std::int32_t mxqrrs, std::int32_t mxqris, std::int32_t mxqrlg,
            std::int32_t mxqrop, std::int32_t mxqrin, std::int32_t /*mxqrrc*/, std::int32_t mxqric,
            std::int32_t mmdebg, const vt::array1<std::int32_t>& debg, std::string& errmes) {
    vt_callinfo::scope ci("KXMEM2");
    check_caller("KXMEM2", caller, errmes);
    std::int32_t ir = 0, ii = 0;
    element_bytes(ir, ii, errmes);

    // Whole bytes; counts of a large model can pass 2^31, so the sums are kept in 8 bytes.
    using i8 = std::int64_t;
    // Each product widens its own operand, because a multiplication is done before the addition
    // around it and would otherwise be formed in 4 bytes. The widened first term does the same for
    // the plain additions.
    i8 imem = i8{tcsmvc} + xnumig + xcsrig + 8 * i8{xnumst} + 4 * i8{xnumss} + 16 * i8{numcs} + ncsstn + xnumwr +
              10 * i8{numrd} + 2 * i8{xnumfl};
    // Already bytes, unlike imem. The weights are bytes per table entry, so 1000000 entries of
    // xnumst alone add 104000000.
    i8 cmem = 3 * i8{xnumig} + 104 * i8{xnumst} + 96 * i8{numcs} + 4 * i8{xnumwr} + 72 * i8{numrd} +
              1231 * i8{xnumfl};
    if (doeq) {
        imem += 14 * i8{numvc} + nvcstn + 4 * i8{numeq} + neqstn + 7 * i8{numcvc};
        cmem += 114 * i8{numvc} + 102 * i8{numeq} + 31 * i8{numcvc};
    }
    if (pgdsim) {
        imem += i8{xcvcsn} + 3 * i8{numbvc} + xbvcsn;
        cmem += 29 * i8{numbvc};
    }
    // Stays zero for "kx"; reals are counted only for the "qr" arrays below.
    i8 rmem = 0;
    if (caller == "qr") {
        imem += i8{dmmtog} * (i8{mxqrlg} + mxqris) + mxqrin + mxqric;
        // One set of mxqrrs reals plus one more for each of dmmtog: 1000 and 4 give 5000 reals.
        rmem = i8{mxqrrs} * (1 + i8{dmmtog});
        cmem += 2 * i8{mxqrop};
    }
    const i8 tmem2 = imem * ii + rmem * ir + cmem;
    // Stored before the debug test, so the report has it even when this routine prints nothing.
    // Single precision is exact up to 2^24 bytes and rounds larger totals slightly.
    kxmemwf::tmem2 = real_of(tmem2);

    if (!debug_on(mmdebg, debg)) return;
    // The limit is decimal while the divisors are binary, so 999999 bytes print as 976.56 KB and
    // 1000000 bytes as 0.95 MB. The test uses the exact integer, not the rounded real.
    const bool in_mb = tmem2 > 999999;
    const float figure = kxmemwf::tmem2 * (in_mb ? bytes_to_mb : bytes_to_kb);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           "\\\\n Memory required for arrays whose size is \\\\n   determined by the KELDO file and "
                           "condensation\\\\n  (the KXMEM2 part) in this program will be approximately ",
                           figure_text(figure, errmes), in_mb ? " MB (megabytes)." : " KB (kilobytes).");
    if (doeq)
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               "  [This does NOT include memory related to MMNZ,MMNZ1.]");
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           "  [Some of the associated arrays may not have been allocated memory at this\\\\n   point.]");
}

// Combines the kxmemwf fields with the nonzero counts into two totals, one adding the parts up and
// one taking the largest phase, then reports the one that fits the sharing in force. From here on
// the _RMB figures are megabytes, while the fields are still bytes and need scaling wherever the
// two meet.
void kxtmem(bool autacc, std::int32_t nsint, bool pgdsim, bool svef, std::int32_t mmnz, std::int32_t mmnz1,
            std::int32_t mmnz2, std::int32_t mmnzbig, std::int32_t mmnz1big, std::int32_t mmnz2big, bool use48,
            std::int32_t lhsnzbig, std::int32_t mmdebg, const vt::array1<std::int32_t>& debg, std::string& errmes) {
    vt_callinfo::scope ci("KXTMEM");
    using namespace kxmemwf;
    using vt_output::vt_to_out_1;
    using vt_output::vt_to_out_2;
    using vt_output::vt_to_out_3;
    using vt_output::vt_to_out_4;
    using vt_output::vt_to_out_5;

    // An error text standing in errmes is kept whole and handed back at the end.
    const bool saved_error = !errmes.empty() && errmes[0] == 'E';
    const std::string saved = saved_error ? errmes : std::string();
    // Cleared so that the calls below do not start with the old error text; the copy is put back
    // as the last step.
    if (saved_error) errmes.clear();

    std::int32_t ir = 0, ii = 0;
    element_bytes(ir, ii, errmes);
    const float rchprlmb = static_cast<float>(ir) * bytes_to_mb;
    const float rchpimb = static_cast<float>(ii) * bytes_to_mb;

    // Nonzero storage in use.
    const std::int32_t mmnzuse = nzshm ? mmnzbig : mmnz;
    // All three counts must switch together, so that the figures describe one consistent set of
    // nonzero arrays.
    const std::int32_t mmnz1use = nzshm ? mmnz1big : mmnz1;
    const std::int32_t mmnz2use = nzshm ? mmnz2big : mmnz2;
    const auto fl = [](std::int32_t v) { return static_cast<float>(v); };
    // mmnz1 sizes a real array, mmnz and mmnz2 integer ones. With 4-byte elements, mmnz1 = 1048576
    // and mmnz = mmnz2 = 524288 give 4 + 4 = 8 MB.
    const float mmnzmemusenoshare_rmb = fl(mmnz1use) * rchprlmb + fl(mmnzuse + mmnz2use) * rchpimb;
    float ma48ammnzmemuseifshare_rmb = 0.0f, ma48bmmnzmemuseifshare_rmb = 0.0f;
    float mmnzmemuseifshare_rmb = mmnzmemusenoshare_rmb;
    // Two sets of arrays are sized for MA48, and under sharing only the larger counts. Continuing
    // the 8 MB example with lhsnzbig = 1048576, the second set takes 2 + 8 = 10 MB, so 10 is used.
    if (use48) {
        ma48ammnzmemuseifshare_rmb = mmnzmemusenoshare_rmb;
        ma48bmmnzmemuseifshare_rmb = fl(mmnzuse) * rchprlmb + fl(mmnz1use + lhsnzbig) * rchpimb;
        mmnzmemuseifshare_rmb = std::max(ma48ammnzmemuseifshare_rmb, ma48bmmnzmemuseifshare_rmb);
    }
    const float lusolvememusenoshare_rmb = mmnzmemusenoshare_rmb + lusolvememexcmmnz * bytes_to_mb;
    const float lusolvememuseifshare_rmb = lusolvememexcmmnz * bytes_to_mb + mmnzmemuseifshare_rmb;
    const float lusolvememuse_rmb = nzshm ? lusolvememuseifshare_rmb : lusolvememusenoshare_rmb;
    const float mmnzmemuse_rmb = nzshm ? mmnzmemuseifshare_rmb : mmnzmemusenoshare_rmb;

    // Starts from the general switch and can only be narrowed. A work file is demanded only where
    // its arrays have full size, so a run without subintervals or automatic accuracy is not
    // refused for lack of the last two.
    bool domemshare = csshm;
    if (pgdsim) domemshare = domemshare && usesol1wk && usemstsolwk;
    if (autacc || nsint > 1) domemshare = domemshare && usemvwk && usefgawk;

    // Totals without and with sharing.
    float tmemnoshare_rmb = 0.0f;
    float kxmem1useifshare_rmb = 0.0f;
    if (pgdsim) {
        tmemnoshare_rmb = (tmem2 + unshareablekxmem1 + coeffmem + updatedcoeffmem + variablesmem + dimmvmem +
                           vnfgamem + sol1mem + mstsolmem) * bytes_to_mb +
                          lusolvememusenoshare_rmb;
        // Under sharing the phases take turns in the same memory, so the largest sets the need.
        // With phases of 300, 500, 350 and 120 MB and an LU solve of 450 MB, the result is 500 MB
        // plus the unshareable part.
        const float phases = std::max({formulasmem, backsolvemem, updatemem, extrapmem}) * bytes_to_mb;
        kxmem1useifshare_rmb = std::max(lusolvememuseifshare_rmb, phases) + unshareablekxmem1 * bytes_to_mb;
    } else if (svef) {
        // Same sum as for a simulation, but without updated coefficients and variables.
        tmemnoshare_rmb =
            (tmem2 + unshareablekxmem1 + coeffmem + dimmvmem + vnfgamem + sol1mem + mstsolmem) * bytes_to_mb +
            lusolvememusenoshare_rmb;
        // Only the LU solve and the formulas compete here; the backsolve, update and extrapolation
        // figures are left out.
        kxmem1useifshare_rmb =
            std::max(lusolvememuseifshare_rmb, formulasmem * bytes_to_mb) + unshareablekxmem1 * bytes_to_mb;
    } else {
        tmemnoshare_rmb = (unshareablekxmem1 + tmem2 + coeffmem) * bytes_to_mb;
    }
    // tmem2 is added outside the maximum because its arrays stay in memory through all phases.
    const float tmemuseifshare_rmb = tmem2 * bytes_to_mb + kxmem1useifshare_rmb;
    const float memorymb = domemshare ? tmemuseifshare_rmb : tmemnoshare_rmb;

    vt_to_out_3(vt_output::out_mode::terminal, 0,
                nzshm ? "\\\\n Total memory estimate for all arrays is approximately "
                      : "\\\\n Total memory currently used for all arrays is approximately ",
                figure_text(memorymb, errmes), " megabytes.");

    std::string mmnz2field(20, ' ');
    std::int32_t mmnz2len = 0;
    vtpitc(mmnz2use, mmnz2field, mmnz2len, errmes);
    if (pgdsim || svef) {
        // Three counts of 1 are taken as the mark of arrays that were not allocated, so the sizes
        // are not reported as real values.
        if (mmnzuse == 1 && mmnz1use == 1 && mmnz2use == 1) {
            vt_to_out_1(vt_output::out_mode::terminal, 0,
                        " [This does NOT include memory related to MMNZ, MMNZ1 and MMNZ2. The\\\\n  associated "
                        "arrays are not allocated.]");
        } else {
            vt_output::vt_to_out_7(
                vt_output::out_mode::terminal, 0,
                " [This includes memory relating to current values: \\\\b   MMNZ=", num(mmnzuse),
                ", MMNZ1=", num(mmnz1use),
                " and MMNZ2=", mmnz2field.substr(0, static_cast<std::size_t>(mmnz2len)), ".]");
        }
    }
    vt_to_out_1(vt_output::out_mode::terminal, 0,
                " [Add about 5-10 megabytes for the memory used by the code.]");
    if (domemshare) {
        vt_to_out_3(vt_output::out_mode::terminal, 0,
                    " [If memory sharing was not being used, this would be approx ",
                    figure_text(tmemnoshare_rmb, errmes), " megabytes.]");
    }

    // A pending error text turns the details on even without the debug switch, so the figures
    // appear together with the failure.
    if (debug_on(mmdebg, debg) || saved_error) {
        const auto re = [](float v) { return m_str::str_from_re(v); };
        vt_to_out_5(vt_output::out_mode::terminal, 0, " [FormulasMem=", mb(formulasmem),
                    " MB, LUSolveMemExcMMNZ=", mb(lusolvememexcmmnz), " MB.]");
        vt_to_out_5(vt_output::out_mode::terminal, 0, " [BacksolveMem=", mb(backsolvemem),
                    " MB, UpdateMem=", mb(updatemem), " MB.]");
        vt_to_out_3(vt_output::out_mode::terminal, 0, " [ExtrapMem=", mb(extrapmem), " MB.]");
        if (use48) vt_to_out_3(vt_output::out_mode::terminal, 0, " [LHSNZBIG=", num(lhsnzbig), ".]");
        vt_to_out_2(vt_output::out_mode::terminal, 0,
                    " In megabytes, LUSolveMemUse_RMB = ", re(lusolvememuse_rmb));
        vt_to_out_2(vt_output::out_mode::terminal, 0,
                    " In megabytes, TmemUseIfShare_RMB = ", re(tmemuseifshare_rmb));
        vt_to_out_2(vt_output::out_mode::terminal, 0,
                    " In megabytes, KXMem1UseIfShare_RMB= ", re(kxmem1useifshare_rmb));
        if (use48) {
            vt_to_out_4(vt_output::out_mode::terminal, 0,
                        " In megabytes, LUSolveMemUseIfShare_RMB = ", re(lusolvememuseifshare_rmb),
                        ",\\\\n               LUSolveMemUseNoShare_RMB = ", re(lusolvememusenoshare_rmb));
            vt_to_out_4(vt_output::out_mode::terminal, 0,
                        " In megabytes, MA48AMMNZMemUseIfShare_RMB= ", re(ma48ammnzmemuseifshare_rmb),
                        "\\\\n               MA48BMMNZMemUseIfShare_RMB= ", re(ma48bmmnzmemuseifshare_rmb));
            vt_to_out_5(vt_output::out_mode::terminal, 0,
                        " In megabytes, MMNZMemUseIfShare_RMB = ", re(mmnzmemuseifshare_rmb),
                        ",\\\\n               MMNZMemUseNoShare_RMB = ", re(mmnzmemusenoshare_rmb), "\\\\n");
        }
        if (domemshare) {
            // Adds a tenth as margin, so 100 MB of shared arrays are reported as 110. Results up
            // to 0.1 MB are not printed.
            const float totalworkfilesizemb =
                (mmnzmemuse_rmb + (vnfgamem + dimmvmem + sol1mem + mstsolmem + coeffmem) * bytes_to_mb) * 1.1f;
            if (totalworkfilesizemb > 0.1f) {
                vt_to_out_3(vt_output::out_mode::terminal, 0,
                            " [Total size of work files used to share memory is about ",
                            f10_1(totalworkfilesizemb), " MB.]");
            }
        }
    }

    // The figures after this call are allocated amounts, kept apart from the estimates coeffmem
    // and updatedcoeffmem used above.
    psimmod2::csucmemalloc(errmes);
    vt_to_out_5(vt_output::out_mode::terminal, 0,
                " [Total memory currently allocated for Coefficients and Updated\\\\n  Coefficients is about ",
                f10_1(coeffmemalloc * bytes_to_mb), " and ", f10_1(updatedcoeffmemalloc * bytes_to_mb),
                " MB respectively.]");

    // Text that the calls above may have put into errmes is dropped in favour of the earlier
    // error.
    if (saved_error) errmes = saved;
}
