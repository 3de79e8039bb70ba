// The reader of coefficient values.
#include "datastatements/coef_reader.hpp"

#include <algorithm>
#include <array>

#include "datastatements/item_tables.hpp"
#include "datastatements/updated_values.hpp"
#include "datastatements/value_access.hpp"
#include "headerarray/general_v3_io.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "sets/check_on_read.hpp"
#include "sets/subset_relation.hpp"
#include "textdata/rwrictx.hpp"
#include "textdata/text_tables.hpp"

namespace {
constexpr const char* me = "KXRDPCU";
// Most arguments a coefficient may have here; also the number of counts handed to kxcse, where
// those past the real arguments are 1.
constexpr std::int32_t mmcsarg = 7;
constexpr std::int32_t max_header_rank = 8;
}  // namespace

// Works in three stages: find the coefficient's storage, turn each argument into a start, a count
// and a chain of subsets, then give these with a flat view of the storage to the text reader or
// the header reader. Values go directly into the coefficient's storage, so the size checks must
// come before either reader is called.
void kxrdpcu(std::int32_t readunit, char filetype, std::string_view header, std::string_view actp, std::int32_t csno,
             std::span<const std::int32_t> rdargsetno, std::span<const std::int32_t> rdargeltno, bool doingpostsim,
             std::string_view chstel, bool report, std::string& txoo, std::string& errmes) {
    vt_callinfo::scope ci(me);
    using ds_items::stop;
    using namespace kdkxcom1;
    // Cleared before any check, so a stop or a header read leaves it blank; only a completed text
    // read fills it.
    txoo.clear();
    if (filetype != 'h' && filetype != 't')
        return stop(me, std::string("E-Unexpected FileType: ") + filetype, termination::prog_err_id, errmes);

    // The storage: current values (allocated first when needed) or updated values.
    ds_items::holders h;
    tpcsvcrpointers& cvrp = h.r;
    tpcsvcdpointers& cvdp = h.d;
    tpcsvcipointers& cvip = h.i;
    tpcscpointers& cscp = h.c;
    if (actp != "cs" && actp != "uc") return stop(me, "E-Unexpected ACTP: " + std::string(actp), termination::prog_err_id, errmes);
    if (csno < 1 || csno > numcs) return stop(me, "E - csno out of range", termination::prog_err_id, errmes);
    // Looked up only after csno has passed its range check.
    const ds_items::item it = ds_items::item_args(me, true, csno);
    if (actp == "cs") {
        // A csno past the end of the flag table counts as not allocated. Allocation has to come
        // before kxctp fetches the pointers.
        if (csno > csisallocated.size() || !csisallocated(csno)) kxal1c(csno);
        kxctp(csno, cvrp, cvdp, cvip, cscp, errmes);
    } else {
        kxutp4(csno, cvrp, cvdp, cvip, cscp, errmes);
    }
    std::int32_t pointerdim = 0;
    kxptrdim("cs", csno, pointerdim, errmes);
    const std::int32_t nind = it.nind;
    if (nind > mmcsarg) return stop(me, "E-MMCSARG too small", termination::prog_err_id, errmes);
    // Both spans must cover all nind arguments, as the loop below indexes them and the check on
    // read takes their first nind entries.
    if (rdargsetno.size() < static_cast<std::size_t>(nind) || rdargeltno.size() < static_cast<std::size_t>(nind))
        return stop(me, "E-Argument information shorter than the arguments", termination::prog_err_id, errmes);

    // Where each argument lies in the storage and the subset chain that leads there.
    const bool ignorepostsimss = !doingpostsim;
    general_v3_io::dims15 dimarray, stposarray, hmtoreadarray;
    // Arguments beyond nind keep size, start and count 1, so they stand for a single position and
    // change no product.
    dimarray.fill(1);
    stposarray.fill(1);
    hmtoreadarray.fill(1);
    std::array<std::int32_t, ds_items::max_args> nssmap{};
    // Holds the chains of all arguments end to end, with ssdcsk as the count used so far. If the
    // first argument needs 2 steps and the second 1, they take ssdecn(1..2) and ssdecn(3).
    vt::array1<std::int32_t> ssdecn(ds_items::max_chain, 0);
    std::int32_t ssdcsk = 0;
    // The count of subset relations, held to what both tables really contain: numss = 12 with
    // tables of 10 and 11 entries gives 10.
    const std::int32_t usable = std::clamp(numss, 0, static_cast<std::int32_t>(std::min(ssltsn.size(), ssbgsn.size())));
    for (std::int32_t j = 1; j <= nind; ++j) {
        const auto u = static_cast<std::size_t>(j - 1);
        const std::int32_t stn = it.sets[u];
        dimarray[u] = ds_items::storage_dim(me, it, j);
        // A fixed element needs no map: element 4 gives start 4 and count 1, with nssmap left at 0
        // and no room taken in ssdecn.
        if (rdargeltno[u] != 0) {
            stposarray[u] = rdargeltno[u];
            hmtoreadarray[u] = 1;
            continue;
        }
        const std::int32_t rs = rdargsetno[u];
        // The count comes from the set being read over, while dimarray has the size of the
        // storage; a negative set size is taken as 0.
        hmtoreadarray[u] = std::max(ds_items::set_size(me, rs), 0);
        bool answer = false;
        std::int32_t level = 0;
        kdsmis(rs, stn, ignorepostsimss, mmnss, usable, ssltsn, ssbgsn, answer, level, ds_items::max_chain, "DSSDECN",
               ssdcsk, ssdecn, errmes);
        if (!answer) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "RDArgSetNo set is ", "\"",
                                   vt::trim_right(stnam(rs)), "\" ", m_str::str_from_int(rs), ", CS set is ",
                                   "\"", vt::trim_right(stnam(stn)), "\" ", m_str::str_from_int(stn));
            return stop(me, "E-Expect subset", termination::prog_err_id, errmes);
        }
        // The size of nssmap is the number of steps and its sign tells the kind of chain: 2 steps
        // give 2 for a set of type 'n' and -2 for another type. The text branch below relies on
        // that sign.
        nssmap[u] = (rs <= sttp.size() && sttp(rs) == 'n') ? level : -level;
        // Moves past this argument's chain so that the next one does not overwrite it.
        ssdcsk += level;
    }

    // What is read into and how much of it there is.
    const bool intosingle = it.type == 'r' && !kxbas1::usedoublec;
    const bool intodouble = it.type == 'r' && kxbas1::usedoublec;
    const bool intoint = it.type == 'i';
    const bool intochar = it.type == 's';
    if (!intosingle && !intodouble && !intoint && !intochar)
        return stop(me, "E-What is happening here?", termination::prog_err_id, errmes);
    // The number of values the tables give the whole coefficient, not just the part being read:
    // sizes 3 and 4 give 12. An empty dimension makes it 0.
    std::int64_t total = 1;
    for (std::int32_t j = 1; j <= nind; ++j) total *= std::max<std::int64_t>(dimarray[static_cast<std::size_t>(j - 1)], 0);
    const std::int32_t lenstrings = intochar && csno <= cschlen.size() ? cschlen(csno) : 0;
    // Character storage is counted in characters: 5 strings of length 12 need 60.
    if (intochar) total *= std::max(lenstrings, 0);

    if (filetype == 't') {
        std::int64_t steps = 0;
        // Sizes are summed without their signs, as chains of either kind take up room in ssmpsk.
        for (std::int32_t j = 0; j < mmcsarg; ++j) steps += std::abs(nssmap[static_cast<std::size_t>(j)]);
        if (steps > ds_items::max_chain) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                   "DimSSMPSK=", m_str::str_from_int(ds_items::max_chain),
                                   ", Number of subset maps is ", m_str::str_from_int8(steps));
            return stop(me, "E-DimSSMPSK in KXRDPCU is too small", termination::prog_err_id, errmes);
        }
        // Strings are passed on through pcvalues1 alone, the one-dimensional pointer.
        if (intochar && pointerdim != 1)
            return stop(me, "E-Expect PointerDim=1 when are reading into char", termination::prog_err_id, errmes);
        if (pointerdim < 1 || pointerdim > 10)
            return stop(me, "E-Not implemented for NIND>10 [text case]", termination::prog_err_id, errmes);
        // The map steps as the text reader takes them: map starts less one, or the subset numbers
        // of an intertemporal chain.
        vt::array1<std::int64_t> ssmpsk(ds_items::max_chain, 0);
        // Runs through the joined chains in the order the argument loop laid them down, so each
        // argument's steps start where the previous ones ended.
        std::int32_t at = 0;
        for (std::int32_t j = 0; j < mmcsarg; ++j) {
            const std::int32_t n = nssmap[static_cast<std::size_t>(j)];
            for (std::int32_t k = 1; k <= std::abs(n); ++k) {
                const std::int32_t ss = ssdecn(at + k);
                if (ss < 1 || ss > ssmpst.size()) return stop(me, "E-Subset number out of range", termination::prog_err_id, errmes);
                // For a positive count, a map starting at 41 is stored as 40, so that adding an
                // element number counted from 1 lands on its entry. For a negative count the
                // subset number itself is kept.
                ssmpsk(at + k) = n > 0 ? ssmpst(ss) - 1 : ss;
            }
            at += std::abs(n);
        }
        vt_pointers::flat_view<float> rv;
        vt_pointers::flat_view<double> dv;
        vt_pointers::flat_view<std::int32_t> iv;
        // Presents storage of any rank up to pointerdim as one run of values, which the readers
        // address through dims and starts.
        array_utils::flatten_ptr_array(cvrp, cvdp, cvip, rv, dv, iv, 1, 1, 1, pointerdim);
        textdata::txarrays arrays;
        // Counted in the same unit as total: values for numbers, characters for strings.
        std::int64_t have = 0;
        if (intosingle) have = rv.n, arrays.usesinglearray = true, arrays.singlearray = ds_items::flat_span(rv);
        else if (intodouble) have = dv.n, arrays.usedoublearray = true, arrays.doublearray = ds_items::flat_span(dv);
        else if (intoint) have = iv.n, arrays.useintarray = true, arrays.intarray = ds_items::flat_span(iv);
        else {
            have = cscp.pcvalues1.count();
            arrays.usechararray = true;
            arrays.chararray = std::span<char>(cscp.pcvalues1.first, static_cast<std::size_t>(std::max<std::int64_t>(have, 0)));
            arrays.lenstringsinmemory = lenstrings;
            arrays.lenstringstoreadorwrite = lenstrings;
        }
        // Must come before the read, since the reader is told the table sizes and would otherwise
        // write past shorter storage.
        if (have < total) return stop(me, "E-ArrPosition error", termination::prog_err_id, errmes);
        // The limit is set before setupeladi8 is called, and both come before the text read.
        qrinc3::mmeli8 = qrinc3::mmel;
        setupeladi8(errmes);
        const ds_items::text_tables tt(nssmap, ssmpsk);
        // The same positions again, moved from arrays counted from 0 to 64-bit ones counted from
        // 1: dimarray[0] becomes dims(1).
        vt::array1<std::int64_t> dims(ds_items::max_args, 1), stpos(ds_items::max_args, 1), counts(ds_items::max_args, 1);
        for (std::int32_t i = 1; i <= ds_items::max_args; ++i) {
            const auto u = static_cast<std::size_t>(i - 1);
            dims(i) = dimarray[u];
            stpos(i) = stposarray[u];
            counts(i) = hmtoreadarray[u];
        }
        const vt::array1<std::int32_t> ones4(ds_items::max_args, 1);
        const vt::array1<std::int64_t> ones8(ds_items::max_args, 1);
        std::string order;
        // Starts false, so only a reader that reports success gets past the test below.
        bool doneok = false;
        rwrictxss('r', readunit, true, false, nind, dims, stpos, arrays, counts, order, ",", false, 0, tt.subsets, false,
                  false, " ", ones4, ones8, tt.sets, report, doneok, false, "", "", errmes);
        // Reported as a user error, unlike the checks above, because the fault may lie in the data
        // file.
        if (!doneok) return stop(me, "E-Error from RWRI[C]TXSS", termination::user_err_id, errmes);
        dealleladi8(errmes);
        // Copied only after a successful read.
        txoo = order;
        return;
    }

    // Header-array path: straight into the coefficient's own storage.
    if (pointerdim < 1 || pointerdim > max_header_rank)
        return stop(me, "E-Expect NIND at most 7", termination::prog_err_id, errmes);
    vt_pointers::flat_view<float> rv;
    vt_pointers::flat_view<double> dv;
    vt_pointers::flat_view<std::int32_t> iv;
    array_utils::flatten_ptr_array(cvrp, cvdp, cvip, rv, dv, iv, 1, 1, 1, pointerdim);
    general_v3_io::getv3_args a;
    a.readunit = readunit;
    a.header = std::string(header);
    a.dimarray = dimarray;
    std::int64_t have = 0;
    if (intosingle) {
        have = rv.n;
        a.readintosingle = true;
        // The size given is the one from the tables, while the span covers all the storage; the
        // check below makes sure the span is at least as long.
        a.sizesinglearray = total;
        a.singlearr = ds_items::flat_span(rv);
    } else if (intodouble) {
        have = dv.n;
        a.readintodouble = true;
        a.sizedoublearray = total;
        a.doublearr = ds_items::flat_span(dv);
    } else if (intoint) {
        have = iv.n;
        a.readintoint = true;
        a.sizeintarray = total;
        a.intarr = ds_items::flat_span(iv);
    } else {
        // Repeated here because the text branch has its own test and returns before this point.
        if (pointerdim != 1) return stop(me, "E-Expect PointerDim=1 when are reading into char", termination::prog_err_id, errmes);
        have = cscp.pcvalues1.count();
        a.readintochar = true;
        a.sizechararray = total;
        a.chararr = std::span<char>(cscp.pcvalues1.first, static_cast<std::size_t>(std::max<std::int64_t>(have, 0)));
        a.lenstringsinmemory = lenstrings;
        a.lenstringstoread = lenstrings;
    }
    // The coefficient's storage must hold every value the tables say it has.
    if (have < total) return stop(me, "E-ArrPosition error", termination::prog_err_id, errmes);
    a.stposarray = stposarray;
    a.hmtoreadarray = hmtoreadarray;
    // The header reader gets the signed step counts and the plain subset numbers together with the
    // map tables, where the text reader got map starts already looked up in ssmpsk.
    a.nssmap = nssmap;
    a.ssdecn = std::span<const std::int32_t>(ssdecn.data(), ds_items::max_chain);
    // dssmp is held between 0 and the real length of ssmp, so the span cannot reach outside the
    // array.
    a.ssmp = std::span<const std::int64_t>(qrinc6::ssmp.data(),
                                           static_cast<std::size_t>(std::clamp<std::int64_t>(qrinc6::dssmp, 0, qrinc6::ssmp.size())));
    a.ssmpst = std::span<const std::int64_t>(ssmpst.data(), static_cast<std::size_t>(ssmpst.size()));
    a.ssios = std::span<const std::int64_t>(ssios.data(), static_cast<std::size_t>(ssios.size()));
    a.report = report;
    std::string lname;
    std::int32_t numdimonfile = 0;
    vtbas2::tphasetandeltinfo hsei;
    vtbas2::tphabasicinfo basic;
    // Besides storing the values, this fills hsei and basic, which the check below depends on.
    general_v3_io::getv3hacess(a, lname, numdimonfile, hsei, basic, errmes);
    // Without set and element information from the header there is nothing to compare, and chstel
    // has no effect. The check follows the read, so the values are already stored when it runs.
    if (basic.knownumsetandelt) {
        bool ok = true;
        kxcse(chstel, header, csno, rdargsetno.first(static_cast<std::size_t>(nind)),
              rdargeltno.first(static_cast<std::size_t>(nind)),
              std::span<const std::int64_t>(hmtoreadarray.data(), mmcsarg), hsei, basic, ok, errmes);
    }
}
