// Module table: starting values of new rows, code names, and the parser's tables and allocators.
#include "modeltables/table.hpp"

#include <algorithm>

#include "memory/qrinc1.hpp"
#include "platform/edit_format.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"

namespace k = kdkxcom1;

namespace table {

namespace {

// The rows of a two-dimensional column, as check_row asks a column for them.
struct rows_of {
    // column2 offers rows() but no size(), so rdarg is wrapped in this to pass through check_row
    // with the one-dimensional columns.
    std::int64_t n;
    std::int64_t size() const { return n; }
};

// A row the opener may write: inside the table's bound and every column it writes.
template <typename... Cols>
void check_row(const char* name, std::int32_t row, std::int32_t bound, const Cols&... cols) {
    // The shortest column decides. With bound 10 and one column of 8 rows, row 9 is refused
    // although the message gives the bound as 10. A column added to an opener must also be added
    // to its check_row call, or its size goes untested.
    const std::int64_t rows_allocated = std::min<std::int64_t>({static_cast<std::int64_t>(cols.size())...});
    if (row >= 1 && row <= bound && row <= rows_allocated) return;
    termination::error_stop(name, "E-Row " + std::to_string(row) + " outside the table (bound " +
                                      std::to_string(bound) + ")",
                            termination::prog_err_id);
}

// No size test, so "d" and "dnc" reallocate even when the bound is already large enough; after a
// failed allocation they try once more at minval.
const vt_tables::keeping_kind keep_retry{false, true};

}  // namespace

// Like the other openers here, this fills a row and leaves the table's row count alone. Each
// column is set explicitly, so the result does not depend on what the row held before.
void kdnewst(std::int32_t stno) {
    check_row("KDNEWST", stno, k::mmnst, k::stnam, k::stszub, k::stnamedby, k::stszst, k::stadd, k::stelst, k::stszcn, k::stelfn, k::stelhd, k::sttp, k::stpostsim, k::stiscn, k::stiecn, k::stisin, k::stiein, k::stistm);
    k::stnam(stno) = "";
    k::stszub(stno) = 0;
    k::stnamedby(stno) = 'u';
    k::stszst(stno) = 'u';
    k::stadd(stno) = 0;
    k::stelst(stno) = 'u';
    k::stszcn(stno) = 0;
    k::stelfn(stno) = 0;
    k::stelhd(stno) = "";
    k::sttp(stno) = ' ';
    k::stpostsim(stno) = 'n';
    k::stiscn(stno) = 0;
    k::stiecn(stno) = 0;
    k::stisin(stno) = 0;
    k::stiein(stno) = 0;
    k::stistm(stno) = "";
}

void kdnewud(std::int32_t udno) {
    check_row("KDNEWUD", udno, k::mmnud, k::udlscn, k::udncvi, k::udcvip, k::udtp, k::udastp, k::udlscs);
    k::udlscn(udno) = 0;
    k::udncvi(udno) = 0;
    k::udcvip(udno) = 0;
    k::udtp(udno) = 'p';
    k::udastp(udno) = 'n';
    k::udlscs(udno) = "";
}

void kdnewvc(std::int32_t vcno) {
    check_row("KDNEWVC", vcno, k::mmnvc, k::vcnam, k::vcnind, k::vctp, k::vclsbn, k::vcstnp, k::vcbseq, k::vcbsor, k::vcstat, k::vclb, k::ncsmvc, k::vcsm, k::vclev, k::vclevc, k::vcvpqtype, k::vchasios);
    k::vcnam(vcno) = "";
    k::vcnind(vcno) = 0;
    k::vctp(vcno) = 'p';
    k::vclsbn(vcno) = 0;
    k::vcstnp(vcno) = 0;
    k::vcbseq(vcno) = 0;
    k::vcbsor(vcno) = 0;
    k::vcstat(vcno) = 'c';
    k::vclb(vcno) = "";
    k::ncsmvc(vcno) = 0;
    k::vcsm(vcno) = false;
    k::vclev(vcno) = 0;
    k::vclevc(vcno) = "";
    k::vcvpqtype(vcno) = 'u';
    k::vchasios(vcno) = 'n';
}

// cstp starts blank, not 'r', so while doubleprechere is set kdcdcuvn refuses a code name for this
// row until its type has been filled in.
void kdnewcs(std::int32_t csno) {
    check_row("KDNEWCS", csno, k::mmncs, k::csnam, k::cslsbn, k::cslmdn, k::csdif, k::csnind, k::csstnp, k::cslb, k::cstp, k::csiufm, k::csmptp, k::cspostsim, k::csmpdm, k::csmpcd, k::csas, k::csvrp, k::cssm, k::csow, k::csvpqtype, k::cschlen);
    k::csnam(csno) = "";
    k::cslsbn(csno) = 0;
    k::cslmdn(csno) = 0;
    k::csdif(csno) = 0;
    k::csnind(csno) = 0;
    k::csstnp(csno) = 0;
    k::cslb(csno) = "";
    k::cstp(csno) = ' ';
    k::csiufm(csno) = 'n';
    k::csmptp(csno) = "?";  // "?" then a blank
    k::cspostsim(csno) = 'n';
    k::csmpdm(csno) = 0;
    k::csmpcd(csno) = 0;
    k::csas(csno) = 'n';
    k::csvrp(csno) = 0;
    k::cssm(csno) = false;
    k::csow(csno) = false;
    k::csvpqtype(csno) = 'u';
    k::cschlen(csno) = 0;
}

void kdneweq(std::int32_t eqno) {
    check_row("KDNEWEQ", eqno, k::mmneq, k::eqnam, k::eqnind, k::eqstnp, k::eqign, k::eqstat, k::eqlb, k::eqsm, k::eqorig, k::eqendename_lno, k::eqendename_cno, k::eqendformula_lno, k::eqendformula_cno, k::eqhomotopycsno);
    k::eqnam(eqno) = "";
    k::eqnind(eqno) = 0;
    k::eqstnp(eqno) = 0;
    k::eqign(eqno) = 0;
    k::eqstat(eqno) = 'c';
    k::eqlb(eqno) = "";
    k::eqsm(eqno) = false;
    k::eqorig(eqno) = "";
    // These four positions start at -1, not 0, so a test for 0 does not recognise one that is
    // still unset.
    k::eqendename_lno(eqno) = -1;
    k::eqendename_cno(eqno) = -1;
    k::eqendformula_lno(eqno) = -1;
    k::eqendformula_cno(eqno) = -1;
    k::eqhomotopycsno(eqno) = 0;
}

void kdnewfm(std::int32_t fmno) {
    check_row("KDNEWFM", fmno, k::mmnfm, k::fmlscs, k::fmlscn, k::fmncsi, k::fmcsip, k::fminit, k::fminitwrudv, k::fminitwrudvfileno, k::fminitwrudvheader, k::fminitwrudvlongname, k::fmastp, k::fmtp, k::fmlb, k::fmsm, k::fmhasras, k::fmsizelhsmapinfo, k::fmhasrandom, k::fmloopcontrolloopindex, k::fmloopcontrolloopigno, k::fmloopcontrolchecktype);
    k::fmlscs(fmno) = "";
    k::fmlscn(fmno) = 0;
    k::fmncsi(fmno) = 0;
    k::fmcsip(fmno) = 0;
    k::fminit(fmno) = 'n';
    k::fminitwrudv(fmno) = 'n';
    k::fminitwrudvfileno(fmno) = 0;
    k::fminitwrudvheader(fmno) = "";
    k::fminitwrudvlongname(fmno) = "";
    k::fmastp(fmno) = ' ';
    k::fmtp(fmno) = 'u';
    k::fmlb(fmno) = "";
    k::fmsm(fmno) = false;
    k::fmhasras(fmno) = 'n';
    k::fmsizelhsmapinfo(fmno) = 0;
    k::fmhasrandom(fmno) = 'n';
    k::fmloopcontrolloopindex(fmno) = 0;
    k::fmloopcontrolloopigno(fmno) = 0;
    k::fmloopcontrolchecktype(fmno) = 'u';
}

void kdnewrd(std::int32_t rdno) {
    check_row("KDNEWRD", rdno, k::mmnrd, k::rdcsn, k::rdfln, k::rdinit, k::rdud, k::rdtp, k::rdifheaderexists, k::rdastp, k::rdhd, k::rdlnm, k::rdsm, rows_of{k::rdarg.rows()});
    k::rdcsn(rdno) = 0;
    k::rdfln(rdno) = 0;
    k::rdinit(rdno) = 'n';
    k::rdud(rdno) = 'n';
    k::rdtp(rdno) = ' ';
    k::rdifheaderexists(rdno) = 'n';
    k::rdastp(rdno) = 'n';
    k::rdhd(rdno) = "";
    k::rdlnm(rdno) = "";
    k::rdsm(rdno) = false;
    // rdarg must be at least 7 wide; check_row compares its rows only.
    for (std::int32_t j = 1; j <= 7; ++j) k::rdarg(rdno, j) = 0;
}

void kdnewig(std::int32_t igno) {
    check_row("KDNEWIG", igno, k::mmnig, k::igtp, k::igpostsim, k::iglno, k::igtbn, k::igsc, k::igec, k::igcno, k::ncsrig, k::igsyer, k::igsmer, k::igiskw, k::igendlno, k::igendcno, k::igslineqn, k::igelineqn);
    k::igtp(igno) = "";
    k::igpostsim(igno) = 'n';
    k::iglno(igno) = -1;
    k::igtbn(igno) = -1;
    k::igsc(igno) = -1;
    k::igec(igno) = -1;
    k::igcno(igno) = -1;
    // ncsrig starts at -1 where ncsmvc in kdnewvc starts at 0, so a sum built on it without
    // setting it first comes out one too low.
    k::ncsrig(igno) = -1;
    k::igsyer(igno) = 'n';
    k::igsmer(igno) = 'n';
    k::igiskw(igno) = 'n';
    k::igendlno(igno) = -1;
    k::igendcno(igno) = -1;
    k::igslineqn(igno) = -1;
    k::igelineqn(igno) = -1;
}

void kdcdcuvn(std::string_view csvctp, std::int32_t csvcno, std::string& outputstring,
              std::int32_t& lenoutputstring, std::string& errmes) {
    constexpr const char* name = "KDCDCUVN";
    vt_callinfo::scope trace(name);
    const std::string_view code = vt::trim_right(csvctp);
    char letter = ' ';
    if (code == "cs") letter = 'C';
    else if (code == "uc") letter = 'U';
    else if (code == "vc") letter = 'V';
    else termination::error_stop(name, "E-Unexpected CSVCTP: " + std::string(csvctp), termination::prog_err_id);
    // "V" numbers are checked against the variable table. "C" and "U" both number coefficients, so
    // they share the numcs range and the type test below.
    if (letter == 'V') {
        if (csvcno < 1 || csvcno > k::numvc)
            termination::error_stop(name, "E-Unexpected CSVCNO for coef", termination::prog_err_id);
    } else {
        // The size of cstp is tested as well as numcs because cstp(csvcno) is read next.
        if (csvcno < 1 || csvcno > k::numcs || csvcno > k::cstp.size())
            termination::error_stop(name, "E-Unexpected CSVCNO for coef", termination::prog_err_id);
        if (doubleprechere && k::cstp(csvcno) != 'r') {
            errmes = "E-Cannot make double precision Coef name for int coeff";
            termination::error_stop(name, errmes, termination::prog_err_id);
        }
    }
    // I5.5 pads with zeros, so the name is one letter and five characters whatever the number:
    // "cs" with 42 gives "C00042", length 6. With doubleprechere set, "vc" with 7 gives
    // "V00007DBL", length 9.
    outputstring = std::string(1, letter) + vtfmt::format_int(csvcno, "(I5.5)");
    lenoutputstring = 6;
    if (doubleprechere) {
        outputstring += "DBL";
        lenoutputstring = 9;
    }
}

// ---- allocators

void kdalvcoccinfo(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    constexpr const char* name = "KDALVcOccInfo";
    vt_callinfo::scope trace(name);
    const bool is_p = vt_tables::action_is(action, "p");
    // This comes before the action is checked: when the table is large enough, any action but "p"
    // returns here with nothing changed.
    if (!is_p && k::dimvcoccinfo >= desval) return;
    // "dnc" is not accepted by this allocator, although keep_allocate knows it.
    if (!is_p && !vt_tables::action_is(action, "d")) vt_tables::stop_action(name);
    // Both columns go in one call because they share the bound dimvcoccinfo. The kind asks for no
    // second attempt, so minval has no effect: a failure at desval stops the run.
    vt_tables::keep_allocate(name, action, desval, minval, k::dimvcoccinfo, {&k::vcoccinfo, &k::vcoccsinfo},
                             {true, false}, errmes);
}

void kdaleqoccinfo(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    constexpr const char* name = "KDALEqOccInfo";
    vt_callinfo::scope trace(name);
    const bool is_p = vt_tables::action_is(action, "p");
    // With a bound of 100, "d" for 50 rows leaves the table at 100; this allocator never shrinks
    // it.
    if (!is_p && k::dimeqoccinfo >= desval) return;
    if (!is_p && !vt_tables::action_is(action, "d")) vt_tables::stop_action(name);
    vt_tables::keep_allocate(name, action, desval, minval, k::dimeqoccinfo, {&k::eqoccinfo}, {true, false}, errmes);
}

// With "d" the table can shrink as well as grow: from a bound of 10 to desval 6, rows 1 to 6
// survive. numomt is not adjusted, so the caller keeps it within the new bound.
void kdaomt(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope trace("KDAOMT");
    vt_tables::keep_allocate("KDAOMT", action, desval, minval, mmnomt, {&omtvrn}, keep_retry, errmes);
}

// The three columns succeed or fail together. With "d", desval 21 and minval 11, if bsttp cannot
// get 21 rows the other two are released again, all three are allocated at 11, and mmnbst ends as
// 11.
void kdabst(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope trace("KDABST");
    vt_tables::keep_allocate("KDABST", action, desval, minval, mmnbst, {&bstvrn, &bsteqn, &bsttp}, keep_retry,
                             errmes);
}

// mmncsf decides how much of fmcsi "d" carries over: with a bound of 5, entries 1 to 5 are kept
// even if the column holds more. It must therefore be right on entry.
void kdacsf(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope trace("KDACSF");
    vt_tables::keep_allocate("KDACSF", action, desval, minval, k::mmncsf, {&k::fmcsi}, keep_retry, errmes);
}

// "p" is for a column that is not allocated yet; on an allocated one the allocation fails and the
// run stops as for a shortage of memory.
void kdasmv(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope trace("KDASMV");
    vt_tables::keep_allocate("KDASMV", action, desval, minval, qrinc1::dcsmvc, {&qrinc1::csmvc}, keep_retry, errmes);
}

void kdavrs(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    constexpr const char* name = "KDAVRS";
    vt_callinfo::scope trace(name);
    // The action is checked here because keep_allocate makes its size test first: with dcsvrs
    // large enough, an unknown action would return from there unnoticed.
    if (!vt_tables::action_is(action, "p") && !vt_tables::action_is(action, "d") &&
        !vt_tables::action_is(action, "dnc"))
        vt_tables::stop_action(name);
    // Size test and second attempt are both on: a large enough table is left alone, and one that
    // cannot reach desval settles for minval.
    vt_tables::keep_allocate(name, action, desval, minval, qrinc1::dcsvrs, {&qrinc1::csvrst}, {true, true}, errmes);
}

void kdacst(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope trace("KDACST");
    vt_tables::keep_allocate("KDACST", action, desval, minval, qrinc1::mmcstn, {&qrinc1::csstn}, keep_retry, errmes);
}

// innam and the bound mmnin belong to qrinc5, the other six columns to this module. They are sized
// in one call so that an index number is a valid row in each of them.
void kdanin(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope trace("KDANIN");
    vt_tables::keep_allocate("KDANIN", action, desval, minval, mmnin,
                             {&innam, &inocsm, &inlsbn, &inblsbn, &indexinloop, &extin, &inmap}, keep_retry, errmes);
}

// Nothing is carried over: "d" releases vcstn and allocates it anew with starting values. There is
// no minval, so a failure at desval stops the run.
void kdavst(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope trace("KDAVST");
    vt_tables::fresh_allocate("KDAVST", action, desval, qrinc1::mmvstn, {&qrinc1::vcstn}, errmes);
}

// The old rows are lost on "d" while numzd keeps its value, so the caller must set the count to
// match the emptied table.
void kdalzd(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope trace("KDALZD");
    vt_tables::fresh_allocate("KDALZD", action, desval, mmnzd, {&zdtype, &zdcsn, &zdrc}, errmes);
}

// Column reset also accepts a column that was never allocated, where release would report a
// failure. Afterwards these tables need "p" first, since "d" would stop on releasing an
// unallocated column.
void reset() {
    for (vt_tables::column_base* c : vt_tables::columns{&inocsm, &inlsbn, &inblsbn, &indexinloop, &extin, &inmap,
                                                        &omtvrn, &bstvrn, &bsteqn, &bsttp, &zdtype, &zdcsn, &zdrc})
        c->reset();
    // Counts and bounds go to 0 along with their columns, so that no bound promises rows that are
    // gone. numin and mmnin are left alone, being references into qrinc5.
    numomt = mmnomt = numbst = mmnbst = numzd = mmnzd = 0;
    doubleprechere = false;
}

}  // namespace table
