// Questions asked of the model tables (sets, loops, mappings, coefficient positions) and the
// storage that the tables keep for sets, variables and the interpreting program.
#include <algorithm>

#include "memory/coefficient_sizes.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/kxincf.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

namespace kdkxcom1 {

// ---- Sets.

void setupeladi8(std::string& errmes) {
    // The old column is released first, so the routine can run again after the set table has
    // grown. On failure, eladi8 has already lost its former contents.
    vt_callinfo::scope ci("SetupELADI8");
    eladi8.release();
    // Sized by mmnst, the room in the set table, not by numst, the sets in use.
    if (!eladi8.allocate(mmnst)) {
        vt_tables::stop_alloc("SetupELADI8", errmes);
        return;
    }
    // Entries past the last copied set must read as 0, since the copy below may stop short of
    // mmnst.
    std::fill(eladi8.begin(), eladi8.end(), std::int64_t{0});
    // The smallest of the three bounds keeps both columns in range. With numst 40, mmnst 50 and 45
    // entries in stadd, 40 entries are copied and eladi8(41) to eladi8(50) stay 0.
    const std::int32_t n = std::min({numst, mmnst, static_cast<std::int32_t>(stadd.size())});
    for (std::int32_t i = 1; i <= n; ++i) eladi8(i) = stadd(i);
}

void dealleladi8(std::string&) { eladi8.release(); }

bool stispostsim(std::int32_t setno, std::string& errmes) {
    vt_callinfo::scope ci("STIsPostsim");
    // Set numbers count from 1, so 0 is out of range too. The limit is the size of the column, not
    // numst.
    if (setno < 1 || setno > stpostsim.size()) {
        termination::error_stop("STIsPostsim", "E-Set number out of range", termination::prog_err_id);
        return false;
    }
    // Just 'y' and 'n' are valid. Another character, such as a blank in an entry that was not
    // filled in, goes to error_stop with the character added to the message.
    const char c = stpostsim(setno);
    if (c == 'y') return true;
    if (c == 'n') return false;
    errmes = std::string("E-Unexpected STPOSTSIM for small set: ") + c;
    termination::error_stop("STIsPostsim", errmes, termination::prog_err_id);
    return false;
}

// ---- Instruction groups and loops.

std::int32_t enclosing_loop_start_igno(std::int32_t igno) {
    // The clamp keeps the scan inside the fixed array, whatever the counter holds.
    const std::int32_t n = std::clamp(numloopig, 0, mmnloopig);
    for (std::int32_t r = 0; r < n; ++r) {
        const tploopig& rec = loopigarray[static_cast<std::size_t>(r)];
        if (rec.beginendtype != 'b') continue;
        // This early exit needs the records in rising order of igno: once a loop begins after the
        // wanted group, no later one can enclose it. If the order were broken, an enclosing loop
        // could be missed.
        if (igno < rec.igno) return igno;
        // Both comparisons are strict, so the loop's own begin and end groups do not count as
        // inside it. The first hit is the outermost loop: with loops 3 to 10 and 5 to 8, group 6
        // gives 3, while group 10 gives 10 itself.
        if (rec.igno < igno && igno < rec.matchingigno) return rec.igno;
    }
    return igno;
}

void indexisloopindex2(std::string_view thisindexname, std::int32_t, const vt::array1<std::string>& innam,
                       bool& isloopindex, std::int32_t& indexnumber, std::int32_t& setnumber,
                       std::int32_t& loopnumber, std::string& errmes) {
    // The outputs get their "not found" values before the search, so a name that matches no active
    // loop returns false and three times -1, with no error raised.
    isloopindex = false;
    indexnumber = -1;
    setnumber = -1;
    loopnumber = -1;
    // Both sides of the comparison go through the same pad to width 12, so a difference in
    // trailing blanks does not prevent a match.
    const std::string name = vt::pad(thisindexname, 12);
    const std::int32_t n = std::clamp(toploopigstack, 0, mmnloopstack);
    // The scan runs from the bottom of the stack upwards and stops at the first match, so the
    // entry pushed earliest wins if two carry the same name.
    for (std::int32_t i = 0; i < n; ++i) {
        const tploopig& e = loopigstack[static_cast<std::size_t>(i)];
        const std::int32_t k = e.indexnumber;
        // An entry whose index number does not fit the caller's name table is passed over; it
        // would otherwise read outside innam.
        if (k < 1 || k > innam.size()) continue;
        bool same = false;
        iccheq(name, vt::pad(innam(k), 12), same, errmes);
        if (!same) continue;
        isloopindex = true;
        indexnumber = k;
        setnumber = e.setnumber;
        // The loop number comes from the instruction group that the stack entry names. If that
        // group lies outside igtbn the result is -1, although isloopindex is still true.
        loopnumber = (e.igno >= 1 && e.igno <= igtbn.size()) ? igtbn(e.igno) : -1;
        return;
    }
}

void indexisloopindex(std::string_view thisindexname, std::int32_t mmnin, const vt::array1<std::string>& innam,
                      bool& isloopindex, std::int32_t& indexnumber, std::int32_t& setnumber, std::string& errmes) {
    // The loop number is received here and dropped, for callers that need just the index and its
    // set.
    std::int32_t loopnumber = 0;
    indexisloopindex2(thisindexname, mmnin, innam, isloopindex, indexnumber, setnumber, loopnumber, errmes);
}

void findsmno(std::int32_t eqno, std::int32_t vcno, std::int32_t& smno, std::string&) {
    // Both the counter and the size of the array bound the scan, so numsm may not lead past the
    // end of sminfo.
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(numsm, sminfo.size()));
    for (std::int32_t i = 1; i <= n; ++i)
        if (sminfo(i).eqno == eqno && sminfo(i).vcno == vcno) {
            smno = i;
            return;
        }
    // Reached when no entry has this pair of equation and variable. smno is not assigned on this
    // path, so it keeps the value the caller passed in.
    termination::error_stop("FindSMNo", "E-Did not find SMNO", termination::prog_err_id);
}

// ---- Mappings.

void findmfnumber(std::int32_t domainsetno, std::int32_t codomainsetno, std::string_view neededfor, bool& found,
                  std::int32_t& mfno, std::string&) {
    // A missing mapping is an ordinary answer here: found stays false, mfno stays 0 and no error
    // is raised.
    found = false;
    mfno = 0;
    // Trailing blanks are cut, so " " and "" ask for the same thing.
    const std::string_view want = vt::trim_right(neededfor);
    const std::int32_t n = std::min({nummf, static_cast<std::int32_t>(mfdomain.size()),
                                     static_cast<std::int32_t>(mfneededforkxorqr.size())});
    for (std::int32_t k = 1; k <= n; ++k) {
        const char c = mfneededforkxorqr(k);
        // A blank in the table matches an empty request; another character matches only a request
        // of exactly that one character. So "x " finds 'x', while "xy" finds nothing. Case counts.
        const bool same_kind = (c == ' ') ? want.empty() : (want.size() == 1 && want[0] == c);
        if (mfdomain(k) == domainsetno && mfcodomain(k) == codomainsetno && same_kind) {
            found = true;
            mfno = k;
            return;
        }
    }
}

// ---- Coefficients and variables.

namespace {
// Position of an element from its arguments and the multipliers of its array.
void array_position(const char* rout, std::int32_t n, const std::int32_t* a, const col2_i8& mult, std::int32_t row,
                    std::int64_t& pos) {
    // A negative argument count leaves pos as the caller set it.
    if (n < 0) return;
    // Something without arguments has a single element, at position 1. The arguments and the
    // multiplier row are not read, so a may be null here.
    if (n == 0) {
        pos = 1;
        return;
    }
    if (n > mmnargs || row < 1 || row > mult.rows()) {
        termination::error_stop(rout, "E-Argument count or row outside the table", termination::prog_err_id);
        return;
    }
    // The first argument counts with an implied multiplier of 1, so mult(row, 1) is not read.
    // Arguments are 1-based and must lie within their dimensions, as they are not compared with
    // them.
    std::int64_t p = a[0];
    // For dimensions 3 and 4 the second multiplier is 3, so arguments (2, 3) give 2 + (3 - 1) * 3
    // = 8. The argument is widened before the subtraction so that the product is formed in 64
    // bits.
    for (std::int32_t i = 2; i <= n; ++i) p += (std::int64_t{a[i - 1]} - 1) * mult(row, i);
    pos = p;
}
}  // namespace

void csarrpos(std::int32_t thiscsno, const std::int32_t* argarray, std::int64_t& arrposition, std::string&) {
    if (thiscsno < 1 || thiscsno > csnind.size()) {
        termination::error_stop("CSARRPOS", "E - csno out of range", termination::prog_err_id);
        return;
    }
    // The row of csmult must have been filled beforehand, which all1qrvec does when it allocates
    // the coefficient.
    array_position("CSARRPOS", csnind(thiscsno), argarray, csmult, thiscsno, arrposition);
}

void vcarrpos(std::int32_t thisvcno, const std::int32_t* argarray, std::int64_t& arrposition, std::string&) {
    if (thisvcno < 1 || thisvcno > vcnind.size()) {
        termination::error_stop("VCARRPOS", "E - vcno out of range", termination::prog_err_id);
        return;
    }
    array_position("VCARRPOS", vcnind(thisvcno), argarray, vcmult, thisvcno, arrposition);
}

void setupvcwkst(std::string& errmes) {
    vt_callinfo::scope ci("SETUPVCWKST");
    // vcwkst needs one entry more than there are variables, because the position after the last
    // one is stored as well.
    if (numvc < 0 || numvc + 1 > vcwkst.size() || numvc > vcstat.size()) {
        termination::error_stop("SETUPVCWKST", "E-NUMVC beyond the variable table", termination::prog_err_id);
        return;
    }
    std::int64_t top = 0;
    for (std::int32_t v = 1; v <= numvc; ++v) {
        const char st = vcstat(v);
        // Variables with one of these three statuses take up room in the store; the others are
        // skipped without leaving a gap.
        if (st == 'b' || st == 'c' || st == 'B') {
            std::int64_t size = 0;
            kxcvsizi8("vc", v, size, errmes);
            // Positions count from 1. With sizes 5 and 3 and a variable without room between them,
            // the entries are 1, 0 and 6, and the closing entry is 9. The cast is in range because
            // the check below has passed for all earlier variables.
            vcwkst(v) = static_cast<std::int32_t>(top + 1);
            top += size;
            // Positions are 4-byte: a store beyond them cannot be laid out.
            if (top + 1 > INT32_MAX) {
                termination::error_stop("SETUPVCWKST", "E-Variables too large for the variable work store",
                                        termination::user_err_id);
                return;
            }
        } else {
            // No real start can be 0, so 0 marks a variable that has no place in the store.
            vcwkst(v) = 0;
        }
    }
    // The closing entry is the first free position, so the whole store has vcwkst(numvc + 1) - 1
    // elements.
    vcwkst(numvc + 1) = static_cast<std::int32_t>(top + 1);
}

namespace {
template <typename T>
bool allocate_vector(tpvec<T>& h, std::int64_t size) {
    // A holder that is already allocated is refused, not resized; all1qrvec must release it first.
    if (h.allocated || !vt_alloc_seam::allocation_allowed()) return false;
    try {
        // Each element starts as T(), which is zero for the numeric types.
        h.vector.assign(size, T());
    } catch (const std::exception&) {
        // The exception ends here and becomes a false result, with the allocated flag still down,
        // so the caller can report it through stop_alloc.
        return false;
    }
    h.allocated = true;
    return true;
}

template <typename T>
bool release_vector(tpvec<T>& h) {
    // Releasing a holder that has no storage counts as a failure, which all1qrvec reports as "not
    // allocated".
    if (!h.allocated) return false;
    h.vector.clear();
    // Clearing alone would keep the capacity; this asks the vector to give the memory back.
    h.vector.vec().shrink_to_fit();
    h.allocated = false;
    return true;
}

void start_values(std::int32_t c) {
    // Without the flag nothing is written: fresh storage keeps its zeros, and storage already in
    // use keeps its present values.
    if (!kxincf::incflg) return;
    switch (cstp(c)) {
        case 'r':
            // The precision setting must be the same as when the storage was allocated. After a
            // change this would fill the other, empty vector and leave the real values alone.
            if (kxbas1::usedoublec)
                std::fill(qrdoublevectargetarr(c).vector.begin(), qrdoublevectargetarr(c).vector.end(),
                          static_cast<double>(kxincf::incfrl));
            else
                std::fill(qrsinglevectargetarr(c).vector.begin(), qrsinglevectargetarr(c).vector.end(), kxincf::incfrl);
            break;
        case 'i':
            // The conversion drops the fraction, so a start value of 2.7 becomes 2.
            std::fill(qrintvectargetarr(c).vector.begin(), qrintvectargetarr(c).vector.end(),
                      static_cast<std::int32_t>(kxincf::incfrl));
            break;
        default:
            break;
    }
}
}  // namespace

void all1qrvec(std::string_view action, bool doalloc, bool doinit, std::int32_t thiscsno, std::string& errmes) {
    vt_callinfo::scope ci("ALL1QRVec");
    // With "d", present storage is released and, if doalloc is set, made anew. With "p", present
    // storage is kept and only absent storage is made; without doalloc the call can do no more
    // than set start values.
    const bool is_d = vt_tables::action_is(action, "d");
    const bool is_p = vt_tables::action_is(action, "p");
    if (!is_d && !is_p) {
        errmes = "E-Unexpected ACTION: " + std::string(action);
        termination::error_stop("ALL1QRVec", errmes, termination::prog_err_id);
        return;
    }
    if (thiscsno < 1 || thiscsno > std::min<std::int64_t>(numcs, csisallocated.size())) {
        termination::error_stop("ALL1QRVec", "E - csno out of range", termination::prog_err_id);
        return;
    }
    const std::int32_t c = thiscsno;
    bool must_allocate = false;
    if (is_d) {
        // Having nothing to release is an error only for a plain release; when doalloc is set the
        // call just goes on to allocate.
        if (!csisallocated(c) && !doalloc) {
            termination::error_stop("ALL1QRVec", "E-Expect ThisCSNO to be allocated", termination::prog_err_id);
            return;
        }
        if (csisallocated(c)) {
            bool released = false;
            switch (cstp(c)) {
                case 'r':
                    // The same precision setting that chose the vector at allocation must choose
                    // it here, or the release finds an empty holder and stops.
                    released = kxbas1::usedoublec ? release_vector(qrdoublevectargetarr(c))
                                                  : release_vector(qrsinglevectargetarr(c));
                    break;
                case 'i': released = release_vector(qrintvectargetarr(c)); break;
                case 's': released = release_vector(qrcharvectargetarr(c)); break;
                default: break;
            }
            if (!released) {
                termination::error_stop("ALL1QRVec", errmes, termination::dealloc_err_id, vt_tables::status_not_allocated);
                return;
            }
            // The flag goes down before any new allocation, so a failure further on leaves the
            // coefficient marked as unallocated.
            csisallocated(c) = false;
            if (!doalloc) return;
        }
        must_allocate = true;
    } else if (!doalloc) {
        if (!csisallocated(c)) {
            termination::error_stop("ALL1QRVec", "E-Expect ThisCSNO to be allocated", termination::prog_err_id);
            return;
        }
        // This path returns before the dimensions are worked out, so csdim and csmult keep what
        // the allocation gave them.
        if (doinit) start_values(c);
        return;
    } else {
        // Existing storage is left entirely alone, so doinit has no effect on this path.
        if (csisallocated(c)) return;
        must_allocate = true;
    }
    if (!must_allocate) return;

    std::int64_t size = 0;
    kxcvsizi8("cs", c, size, errmes);
    bool ok = true;
    switch (cstp(c)) {
        case 'r':
            ok = kxbas1::usedoublec ? allocate_vector(qrdoublevectargetarr(c), size)
                                    : allocate_vector(qrsinglevectargetarr(c), size);
            break;
        case 'i': ok = allocate_vector(qrintvectargetarr(c), size); break;
        default: break;
    }
    if (!ok) {
        vt_tables::stop_alloc("ALL1QRVec", errmes);
        return;
    }
    // Type 's' gets no storage in the switch above, so its flag and size must not claim any.
    if (cstp(c) != 's') {
        csisallocated(c) = true;
        cssize(c) = size;
    }
    if (doinit) start_values(c);

    // Dimensions and multipliers; positions beyond the arguments repeat the last multiplier.
    const std::int32_t n = std::clamp(csnind(c), 0, mmnargs);
    for (std::int32_t i = 1; i <= n; ++i) {
        // csstnp(c) is the place of the first argument's set in qrinc1::csstn, and the other sets
        // follow it. If it is 7, arguments 1 and 2 read entries 7 and 8.
        const std::int32_t p = csstnp(c) + i - 1;
        const std::int32_t setno = (p >= 1 && p <= qrinc1::csstn.size()) ? qrinc1::csstn(p) : 0;
        // A set number outside the table gives dimension 0, which makes the multipliers of all
        // later arguments 0 too.
        csdim(c, i) = (setno >= 1 && setno <= ssz.size()) ? ssz(setno) : 0;
        // Each multiplier is the product of the dimensions before it, so the loop must run
        // upwards. Sizes 3, 4 and 5 give 1, 3 and 12, the factors that csarrpos uses.
        csmult(c, i) = i == 1 ? 1 : std::int64_t{csdim(c, i - 1)} * csmult(c, i - 1);
    }
    for (std::int32_t i = n + 1; i <= mmnargs; ++i) {
        // Unused dimensions are 1, so a product over all mmnargs of them still gives the number of
        // elements.
        csdim(c, i) = 1;
        csmult(c, i) = n == 0 ? 1 : csmult(c, n);
    }
}

void incsizeqrstrwork(std::int32_t newsize, std::string& errmes) {
    vt_callinfo::scope ci("IncSizeQRStrWork");
    // Only the used part is carried over, cut to the new size if that is smaller. With 80
    // characters in use, a new size of 200 keeps 80 and a new size of 50 keeps 50.
    const std::int32_t keep = std::clamp(std::min(topqrstrwork, newsize), 0, static_cast<std::int32_t>(qrstrwork.size()));
    // The order matters: the contents are set aside before the release, and restored only once the
    // new storage exists.
    if (!qrstrwork.save(keep)) {
        termination::error_stop("IncSizeQRStrWork", errmes, termination::alloc_err_id, vt_tables::status_no_memory);
        return;
    }
    if (!qrstrwork.release()) {
        termination::error_stop("IncSizeQRStrWork", errmes, termination::dealloc_err_id,
                                vt_tables::status_not_allocated);
        return;
    }
    if (!qrstrwork.allocate(newsize)) {
        termination::error_stop("IncSizeQRStrWork", errmes, termination::alloc_err_id, vt_tables::status_no_memory);
        return;
    }
    // The recorded size changes only after the allocation has succeeded.
    dimqrstrwork = newsize;
    qrstrwork.restore(keep);
    topqrstrwork = keep;
}

// ---- Start of a run.

void reset() {
    // The columns hold different element types, so they are cleared through their common base. A
    // new column has to be added to this list, or it will carry its contents over from one run to
    // the next.
    for (vt_tables::column_base* c : vt_tables::columns{&stnam, &stszub, &stszst, &stadd, &stnamedby, &stelst, &stszcn, &stelfn, &stelhd, &sttp, &stpostsim, &stiscn, &stiecn, &stisin, &stiein, &stistm, &stlb, &ssz, &stist, &stelstorig, &eladi8, &ssltsn, &ssbgsn, &ssenfn, &sstp, &ssenhd, &sspostsim, &ssmpst, &ssios, &fllnam, &flstat, &flanam, &fltyp, &fltoo, &flfm, &flspsp, &fludst, &flsm, &fllb, &afn, &afs, &flrls, &fludh1, &flntru, &fltempcopy, &rdcsn, &rdfln, &rdinit, &rdud, &rdtp, &rdifheaderexists, &rdhd, &rdarg, &rdseteltisin, &rdlnm, &rdastp, &rdsm, &rddrls, &rdtxor, &wrlb, &wrcsn, &wrfln, &wrvltp, &wrhd, &wrln, &wrarg, &wrseteltisin, &wrvar, &wrtp, &wrmaptp, &wrtabletype, &numcvwritetable, &wrastp, &wrsm, &dslb, &dscsn, &dsastp, &dssm, &dsarg, &dsseteltisin, &trhd, &trfln1, &trfln2, &trifheaderexists, &csnam, &csnind, &csstnp, &cschlen, &cslb, &cstp, &csiufm, &cspostsim, &csmpdm, &csmpcd, &csmptp, &csas, &csvrp, &csdif, &csow, &csvpqtype, &cslsbn, &cslmdn, &cssm, &cschwkst, &csdim, &dwkpos, &csmult, &cssmch, &cscalc, &csnud, &csrangecheckedthisstep, &qrsinglevectargetarr, &qrdoublevectargetarr, &qrintvectargetarr, &qrcharvectargetarr, &csisallocated, &cssize, &qrucsinglevectargetarr, &qrucdoublevectargetarr, &csucisallocated, &qrstrwork, &vcnam, &vcnind, &vctp, &vcstnp, &vcstat, &vclb, &ncsmvc, &vclev, &vclevc, &vcvpqtype, &vchasios, &vclsbn, &vcbsor, &vcsm, &ncp, &vcwkst, &colbf, &vcdim, &vcmult, &vcpgch, &smnd, &vcbseq, &eqnind, &eqstnp, &neq, &rowbf, &eqpgch, &eqstat, &eqlb, &eqnam, &eqnsubmat, &eqign, &eqsm, &eqorig, &eqendename_lno, &eqendename_cno, &eqendformula_lno, &eqendformula_cno, &eqhomotopycsno, &eqstn, &eqoccinfo, &vcoccinfo, &vcoccsinfo, &udlscn, &udncvi, &udcvip, &udtp, &udastp, &udlscs, &udcvi, &fmhasras, &fmsizelhsmapinfo, &fminit, &fmlscn, &fmtp, &fmhasrandom, &fmloopcontrolloopindex, &fmloopcontrolchecktype, &fmlscs, &fmncsi, &fmcsip, &fmcsi, &fmastp, &fmlb, &fmsm, &fminitwrudv, &fminitwrudvfileno, &fminitwrudvheader, &fminitwrudvlongname, &fmloopcontrolloopigno, &fmlhsmapinfo, &mfdomain, &mfcodomain, &mfneededforkxorqr, &mfneededhere, &mfpostsim, &mfvalueschecked, &mfskippos, &mfvaluesarray, &ncsrig, &igtp, &doig, &igpostsim, &iglno, &igcno, &igtbn, &igdone, &igsc, &igec, &igsyer, &igsmer, &igiskw, &igendlno, &igendcno, &igslineqn, &igelineqn, &csrig})
        c->reset();
    // The counters go to 0 together with the columns, so that scans bounded by them, such as those
    // over loops and mappings, find nothing until the tables are filled again.
    for (std::int32_t* n : {&numst, &mmnst, &numss, &mmnss, &numfl, &mmnfl, &numrd, &mmnrd, &numwr, &mmnwr, &numds,
                            &mmnds, &numtr, &mmntr, &numcs, &mmncs, &numvc, &mmnvc, &numeq, &mmneq, &numud, &mmnud,
                            &numfm, &mmnfm, &nummf, &mmnmf, &numig, &mmnig, &ncsstn, &nvcstn, &tcsmvc, &neqstn,
                            &deqstn, &mmestn, &dimeqoccinfo, &topeqoccinfo, &dimvcoccinfo, &topvcoccinfo, &numceq,
                            &dimudcvi, &mmncvu, &topfmlhsmapinfo, &dimfmlhsmapinfo, &topmfvaluesarray,
                            &dimmfvaluesarray, &tcsrig, &dcsrig, &numloopig, &toploopigstack, &numsm,
                            &numsmthreadgroups, &totnumsminthreadgroups, &totcvwritetable, &dimqrstrwork,
                            &topqrstrwork, &mmncsf, &maxdimptrkxprog})
        *n = 0;
    mfalldonefstpas = false;
    haveconvertediinstosums = false;
    convertiinstosums = false;
    totucmem = 0;
    totprecsmemnow = totpostcsmemnow = maxprecsmem = maxpostcsmem = 0;
    // These arrays have a fixed size and cannot be released, so their elements are overwritten
    // with empty values.
    cvwritetable.fill(0);
    loopigarray.fill(tploopig{});
    loopigstack.fill(tploopig{});
    smthreadgroups.fill(tpsubmatinfo{});
    sizesmthreadgroups.fill(0);
    ceqnam.reset();
    ceqrinfo.reset();
    ceqiinfo.clear();
    sminfo.clear();
    smexplength.clear();
    smhasbeendone.clear();
    smuseskxcsm2w.clear();
    origseedvalues.clear();
}

}  // namespace kdkxcom1

// The model's tables of kdkxcom1.hpp, defined once for the library.
namespace kdkxcom1 {

std::int32_t numst = 0;
// Room in the set table, as against numst, the number in use; it fixes the length of eladi8.
std::int32_t mmnst = 0;
col_s stnam;
col_i4 stszub;
col_c stszst;
col_i4 stadd;
col_c stnamedby;
col_c stelst;
col_i4 stszcn;
col_i4 stelfn;
col_s stelhd;
col_c sttp;
col_c stpostsim;
col_i4 stiscn;
col_i4 stiecn;
col_i4 stisin;
col_i4 stiein;
col_s stistm;
col_s stlb;
// Size of each set; all1qrvec takes the dimensions of a coefficient from here, so it must be
// filled before coefficients are allocated.
col_i4 ssz;
col_i4 stist;
col_c stelstorig;
// A 64-bit copy of stadd as it was when setupeladi8 last ran; later changes to stadd do not reach
// it.
col_i8 eladi8;
std::int32_t numss = 0;
std::int32_t mmnss = 0;
col_i4 ssltsn;
col_i4 ssbgsn;
col_i4 ssenfn;
col_c sstp;
col_s ssenhd;
col_c sspostsim;
col_i8 ssmpst{1};
col_i8 ssios;
std::int32_t numfl = 0;
std::int32_t mmnfl = 0;
col_s fllnam;
col_c flstat;
col_s flanam;
col_s fltyp;
col_s fltoo;
col_c flfm;
col_c flspsp;
col_c fludst;
col_l flsm;
col_s fllb;
vt_tables::column2<std::string> afn{mmnafn};
vt_tables::column2<char> afs{mmnafn};
col_i4 flrls;
col_s fludh1;
col_i4 flntru;
col_c fltempcopy;
std::int32_t numrd = 0;
std::int32_t mmnrd = 0;
col_i4 rdcsn;
col_i4 rdfln;
col_c rdinit;
col_c rdud;
col_c rdtp;
col_c rdifheaderexists;
col_s rdhd;
col2_i4 rdarg{mmnargs};
col2_i4 rdseteltisin{mmnargs};
col_s rdlnm;
col_c rdastp;
col_l rdsm;
col_i4 rddrls;
col_c rdtxor;
std::int32_t numwr = 0;
std::int32_t mmnwr = 0;
col_s wrlb;
col_i4 wrcsn;
col_i4 wrfln;
col_c wrvltp;
col_s wrhd;
col_s wrln;
col2_i4 wrarg{mmnargs};
col2_i4 wrseteltisin{mmnargs};
col_l wrvar;
col_c wrtp;
col_c wrmaptp;
col_c wrtabletype;
col_i4 numcvwritetable;
col_c wrastp;
col_l wrsm;
std::array<std::int32_t, dimcvwritetable> cvwritetable{};
std::int32_t totcvwritetable = 0;
std::int32_t numds = 0;
std::int32_t mmnds = 0;
col_s dslb;
col_i4 dscsn;
col_c dsastp;
col_l dssm;
col2_i4 dsarg{mmnargs};
col2_i4 dsseteltisin{mmnargs};
std::int32_t numtr = 0;
std::int32_t mmntr = 0;
col_s trhd;
col_i4 trfln1;
col_i4 trfln2;
col_c trifheaderexists;
std::int32_t numcs = 0;
std::int32_t mmncs = 0;
col_s csnam;
col_i4 csnind;
col_i4 csstnp;
col_i4 cschlen;
col_s cslb;
// Decides which typed vector holds the values: 'r' for reals in single or double precision, 'i'
// for integers, 's' for characters.
col_c cstp;
col_c csiufm;
col_c cspostsim;
col_i4 csmpdm;
col_i4 csmpcd;
col_s csmptp;
col_c csas;
col_i4 csvrp;
col_i4 csdif;
col_l csow;
col_c csvpqtype;
col_i4 cslsbn;
col_i4 cslmdn;
col_l cssm;
col_i4 cschwkst;
// The row is the coefficient number and the second index the argument, from 1 to mmnargs; csmult
// is laid out the same way.
col2_i4 csdim{mmnargs};
col_i8 dwkpos;
col2_i8 csmult{mmnargs};
col_c cssmch;
col_c cscalc;
col_c csnud;
col_c csrangecheckedthisstep;
vt_tables::column<tpsinglevec> qrsinglevectargetarr;
vt_tables::column<tpdoublevec> qrdoublevectargetarr;
vt_tables::column<tpintvec> qrintvectargetarr;
vt_tables::column<tpcharvec> qrcharvectargetarr;
// Must agree with the allocated flag inside the matching vector holder; all1qrvec changes the two
// together.
col_l csisallocated;
// Number of elements, set on allocation. A release does not reset it, so it means something only
// while csisallocated is true.
col_i8 cssize;
vt_tables::column<tpsinglevec> qrucsinglevectargetarr;
vt_tables::column<tpdoublevec> qrucdoublevectargetarr;
col_l csucisallocated;
vt_tables::column<char> qrstrwork;
std::int32_t dimqrstrwork = 0;
// Characters in use at the front of qrstrwork; incsizeqrstrwork preserves this many when it
// changes the size.
std::int32_t topqrstrwork = 0;
std::int32_t ncsstn = 0;
std::int32_t nvcstn = 0;
std::int32_t tcsmvc = 0;
std::int32_t numvc = 0;
std::int32_t mmnvc = 0;
col_s vcnam;
col_i4 vcnind{1};
col_c vctp;
col_i4 vcstnp;
col_c vcstat;
col_s vclb;
col_i4 ncsmvc;
col_i4 vclev;
col_s vclevc;
col_c vcvpqtype;
col_c vchasios;
col_i4 vclsbn;
col_i4 vcbsor;
col_l vcsm;
col_i4 ncp;
// Start of each variable in the work store, 0 for none, with a closing entry after the last
// variable.
col_i4 vcwkst{1};
col_i4 colbf;
col2_i4 vcdim{mmnargs};
col2_i8 vcmult{mmnargs};
col_c vcpgch;
col_c smnd;
col_i4 vcbseq;
std::int32_t numeq = 0;
std::int32_t mmneq = 0;
col_i4 eqnind;
col_i4 eqstnp;
col_i4 neq;
col_i4 rowbf;
col_c eqpgch;
col_c eqstat;
col_s eqlb;
col_s eqnam;
col_i4 eqnsubmat;
col_i4 eqign;
col_l eqsm;
col_s eqorig;
col_i4 eqendename_lno;
col_i4 eqendename_cno;
col_i4 eqendformula_lno;
col_i4 eqendformula_cno;
col_i4 eqhomotopycsno;
col_i4 eqstn;
std::int32_t neqstn = 0;
std::int32_t deqstn = 0;
std::int32_t mmestn = 0;
col_i4 eqoccinfo;
std::int32_t dimeqoccinfo = 0;
std::int32_t topeqoccinfo = 0;
col_i4 vcoccinfo;
col_i4 vcoccsinfo;
std::int32_t dimvcoccinfo = 0;
std::int32_t topvcoccinfo = 0;
std::int32_t numceq = 0;
col_s ceqnam;
vt_tables::column<float> ceqrinfo;
vt::array1<std::int32_t> ceqiinfo;
std::int32_t numud = 0;
std::int32_t mmnud = 0;
col_i4 udlscn;
col_i4 udncvi;
col_i4 udcvip;
col_c udtp;
col_c udastp;
col_s udlscs;
col_i4 udcvi;
std::int32_t dimudcvi = 0;
std::int32_t mmncvu = 0;
std::int32_t numfm = 0;
std::int32_t mmnfm = 0;
col_c fmhasras;
col_i4 fmsizelhsmapinfo;
col_c fminit;
col_i4 fmlscn;
col_c fmtp;
col_c fmhasrandom;
col_i4 fmloopcontrolloopindex;
col_c fmloopcontrolchecktype;
col_s fmlscs;
col_i4 fmncsi;
col_i4 fmcsip;
std::int32_t mmncsf = 0;
col_i4 fmcsi;
col_c fmastp;
col_s fmlb;
col_l fmsm;
col_c fminitwrudv;
col_i4 fminitwrudvfileno;
col_s fminitwrudvheader;
col_s fminitwrudvlongname;
col_i4 fmloopcontrolloopigno;
col_i4 fmlhsmapinfo;
std::int32_t topfmlhsmapinfo = 0;
std::int32_t dimfmlhsmapinfo = 0;
std::int32_t nummf = 0;
std::int32_t mmnmf = 0;
col_i4 mfdomain;
col_i4 mfcodomain;
// One character per mapping that is part of the search key in findmfnumber, so the same pair of
// sets may appear again with another character.
col_c mfneededforkxorqr;
col_c mfneededhere;
col_c mfpostsim;
col_c mfvalueschecked;
col_i4 mfskippos;
col_i4 mfvaluesarray;
std::int32_t topmfvaluesarray = 0;
std::int32_t dimmfvaluesarray = 0;
bool mfalldonefstpas = false;
bool haveconvertediinstosums = false;
bool convertiinstosums = false;
std::int32_t maxdimptrkxprog = 0;
std::int64_t totucmem = 0;
std::int64_t totprecsmemnow = 0;
std::int64_t totpostcsmemnow = 0;
std::int64_t maxprecsmem = 0;
std::int64_t maxpostcsmem = 0;
std::int32_t numig = 0;
std::int32_t mmnig = 0;
col_i4 ncsrig;
col_s igtp;
col_c doig;
col_c igpostsim;
col_i4 iglno;
col_i4 igcno;
col_i4 igtbn;
col_l igdone;
col_i4 igsc;
col_i4 igec;
col_c igsyer;
col_c igsmer;
col_c igiskw;
col_i4 igendlno;
col_i4 igendcno;
col_i4 igslineqn;
col_i4 igelineqn;
col_i4 csrig;
std::int32_t tcsrig = 0;
std::int32_t dcsrig = 0;
// Begin and end records of the loops; those with 'b' also carry the group number of their matching
// end.
std::array<tploopig, mmnloopig> loopigarray{};
std::int32_t numloopig = 0;
// The loops active at present, filled from element 0, with toploopigstack giving how many are
// valid.
std::array<tploopig, mmnloopstack> loopigstack{};
std::int32_t toploopigstack = 0;
// Pairs of equation and variable; the place of a pair in this array is the number that findsmno
// returns.
vt::array1<tpsubmatinfo> sminfo;
std::int32_t numsm = 0;
std::array<tpsubmatinfo, 500> smthreadgroups{};
std::array<std::int32_t, 50> sizesmthreadgroups{};
std::int32_t numsmthreadgroups = 0;
std::int32_t totnumsminthreadgroups = 0;
vt::array1<std::int32_t> smexplength;
vt::array1<vt_tables::lbool> smhasbeendone;
vt::array1<vt_tables::lbool> smuseskxcsm2w;
vt::array1<std::int32_t> origseedvalues;

}  // namespace kdkxcom1
