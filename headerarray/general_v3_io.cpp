// General version-3 reads and writes.
#include "headerarray/general_v3_io.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "files/unit_pool.hpp"
#include "headerarray/create_header_methods.hpp"
#include "headerarray/ha_set_element_records.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/indexer.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "headerarray/header_records.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace general_v3_io {

namespace {

constexpr std::string_view name = "GetV3HACESSD";

// Stops raised here carry the name GetV3HACESSD whichever entry point was called, so a bad range
// given to grdivce or getv3cvc is also reported under it. The abort keeps the noreturn promise
// should error_stop come back.
[[noreturn]] void user_stop(std::string_view text) {
    termination::error_stop(name, text, termination::user_err_id);
    std::abort();
}

// The part read must lie inside the target: without maps each dimension's range lies inside
// its extent and the last position visited inside the declared size. Extents whose product
// passes the 8-byte range describe no array that can be held, mapped or not.
void check_bounds(const getv3_args& a, std::size_t n, bool chars, std::int64_t stpos, std::int64_t declared,
                  const std::vector<std::int32_t>& nssmap) {
    // last follows the position in the target vector of the last element visited, with the first
    // dimension varying fastest. For extents 4 x 3, starts (2, 1), counts (2, 3) and stpos 1, it
    // goes from 1 to 1 + 2*1 = 3 and then to 3 + 2*4 = 11, which is element (3, 3).
    std::int64_t last = stpos, stride = 1;
    bool mapped = false, none = false;
    if (chars) {
        if (a.lenstringstoread < 0 || a.lenstringstoread > a.lenstringsinmemory)
            user_stop("E-Strings to read longer than the strings in memory");
        // Characters act as a dimension ahead of the others: last moves to the final character
        // read of the first string, and from here on the stride is a whole string in memory. A
        // read length of 0 moves nothing.
        last += std::max(a.lenstringstoread - 1, 0);
        stride = a.lenstringsinmemory;
    }
    for (std::size_t d = 0; d < n; ++d) {
        const std::int64_t st = a.stposarray[d], cnt = a.hmtoreadarray[d], ext = a.dimarray[d];
        if (cnt < 0 || ext < 0) user_stop("E-Negative size or count");
        // One mapped dimension is enough to waive the final test of last against declared, which
        // assumes plain strides. The test of each range against its extent just below still
        // applies to mapped dimensions.
        if (nssmap[d] != 0) mapped = true;
        // A count of 0 in one dimension empties the whole part, so the declared size no longer
        // matters. The remaining dimensions are still checked, and stpos must still be at least 1.
        if (cnt == 0) none = true;
        else if (cnt > 0 && (st < 1 || st + cnt - 1 > ext)) user_stop("E-Part to read lies outside the array");
        std::int64_t next = 0;
        // The product is tested before it is used as the next stride, because a wrapped stride
        // could make a range far outside the target look small. The message naming the header is
        // written first, since the stop text does not name it.
        if (__builtin_mul_overflow(stride, ext, &next)) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% Reading header \"",
                                   vt::trim_right(a.header),
                                   "\": the sizes of the array multiply beyond every integer.");
            vttun(a.readunit);
            user_stop("E-Array sizes too large to be held");
        }
        // with st + cnt - 1 <= ext the step is below the next stride
        if (cnt > 0 && __builtin_add_overflow(last, (st + cnt - 2) * stride, &last))
            user_stop("E-Part to read lies outside the array");
        stride = next;
    }
    // A part of no elements reads nothing, whatever the array holds.
    if (stpos < 1 || (!mapped && !none && last > declared)) user_stop("E-Part to read lies outside the array");
}

}  // namespace

// Works out the shape, describes the target and its index in one data_args record, registers that
// record for the unit and header, and then reads. Errors found here stop the run; errmes is only
// handed on to the report call at the end. The file's information is fetched before the bounds are
// checked, because the number of dimensions to check depends on it.
void getv3hacess(const getv3_args& a, std::string& lname, std::int32_t& numdimonfile,
                 vtbas2::tphasetandeltinfo& thishasetandeltinfo, vtbas2::tphabasicinfo& thishabasicinfo,
                 std::string& errmes) {
    vt_callinfo::scope trace(name);
    // The flags add up as integers, so both no target and two targets differ from 1 and are
    // refused. The if chain further down relies on this: its last branch takes the integer target
    // without testing the flag.
    const int targets = a.readintosingle + a.readintodouble + a.readintoint + a.readintochar;
    if (targets != 1) termination::error_stop(name, "E-Problem with ReadInto logicals", termination::prog_err_id);
    if (!har_files::file_has_header(a.readunit, a.header)) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n There is no header \"",
                               vt::trim_right(a.header), "\" on the file.");
        termination::error_stop(name, "E-HEADER NOT FOUND", termination::user_err_id);
    }
    std::vector<std::int32_t> ondims;
    vt_header_interface::get_header_info(a.readunit, a.header, std::nullopt, &lname, &ondims);
    numdimonfile = static_cast<std::int32_t>(ondims.size());
    vt_header_interface::translate_header_info(a.readunit, a.header, std::nullopt, &thishabasicinfo,
                                               &thishasetandeltinfo);
    // n covers the file's dimensions and also reaches the last memory dimension with an extent
    // above 1. A header of 2 dimensions read into extents 5, 1, 3, 1, ... gives n = 3. Entries of
    // dimarray after n are 1 or less and are ignored, but a 0 within the first n allows only an
    // empty part.
    std::size_t n = std::min<std::size_t>(ondims.size(), vtbas2::max_ha_args);
    for (std::size_t d = 0; d < vtbas2::max_ha_args; ++d)
        if (a.dimarray[d] > 1) n = std::max(n, d + 1);

    // A zero entry means no map for that dimension. Padding to at least n lets check_bounds index
    // every dimension, even when the caller gave an empty span, as getv3hace does.
    std::vector<std::int32_t> nssmap(a.nssmap.begin(), a.nssmap.end());
    nssmap.resize(std::max(nssmap.size(), n), 0);
    std::vector<indexing_types::mappings> maps;
    std::vector<std::int64_t> offset;
    indexing_types::process_mapping(static_cast<std::int32_t>(n), nssmap, a.ssdecn, a.ssmp, a.ssmpst, a.ssios,
                                    std::span(a.stposarray).first(n), std::span(a.hmtoreadarray).first(n), maps,
                                    offset);
    std::vector<std::int64_t> dims(a.dimarray.begin(), a.dimarray.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<std::int64_t> count(a.hmtoreadarray.begin(), a.hmtoreadarray.begin() + static_cast<std::ptrdiff_t>(n));
    data_container_types::data_args d;
    std::int64_t stpos = 1, declared = 0;
    if (a.readintochar) {
        // The string length becomes the first dimension, so all the lists must grow at the front
        // together or they would no longer line up. Extents 5, 3 with strings of 12 become 12, 5,
        // 3. The offset of 1 starts each string at its first character, and the count limits how
        // many of its characters are filled.
        dims.insert(dims.begin(), a.lenstringsinmemory);
        offset.insert(offset.begin(), 1);
        count.insert(count.begin(), a.lenstringstoread);
        // An empty maps list is left empty; otherwise the character dimension gets a default
        // entry, so that the entries of the later dimensions keep their places.
        if (!maps.empty()) maps.insert(maps.begin(), indexing_types::mappings{});
        stpos = a.chararrstpos;
        // The smaller of the stated size and the span's real length counts, so an overstated size
        // cannot let the read run past the storage. The other targets follow the same rule. Here
        // the unit is characters, for the start position too.
        declared = std::min<std::int64_t>(a.sizechararray, static_cast<std::int64_t>(a.chararr.size()));
        // The view counts whole strings, so leftover characters are dropped: 30 characters in
        // strings of 12 give 2. A length of 0 gives no strings instead of a division by zero.
        d.cdat = data_container_types::fixed_strings{a.chararr.data(), a.lenstringsinmemory,
                                                     a.lenstringsinmemory > 0 ? declared / a.lenstringsinmemory : 0};
        d.c_len = a.lenstringsinmemory;
    } else if (a.readintosingle) {
        stpos = a.singlearrstpos;
        declared = std::min<std::int64_t>(a.sizesinglearray, static_cast<std::int64_t>(a.singlearr.size()));
        d.rdat = ha_view<float>(a.singlearr.data(), declared);
    } else if (a.readintodouble) {
        stpos = a.doublearrstpos;
        declared = std::min<std::int64_t>(a.sizedoublearray, static_cast<std::int64_t>(a.doublearr.size()));
        d.ddat = ha_view<double>(a.doublearr.data(), declared);
    } else {
        stpos = a.intarrstpos;
        declared = std::min<std::int64_t>(a.sizeintarray, static_cast<std::int64_t>(a.intarr.size()));
        d.idat = ha_view<std::int32_t>(a.intarr.data(), declared);
    }
    // The check comes before the indexer is built and before the target is registered, so a bad
    // part stops the run with the target still untouched.
    check_bounds(a, n, a.readintochar, stpos, declared, nssmap);
    indexing_types::indexer* ix = nullptr;
    indexing_types::indexer_init(ix, dims, offset, count, maps, {}, stpos);
    const header_records::release_at_end<indexing_types::indexer> held_ix(ix);
    d.index = ix;
    // The read call below names only the unit and the header; target and index reach it through
    // this registration, which must therefore come first.
    create_header_methods::register_header_data_obj(a.readunit, a.header, d);
    read_header_methods::read_header_data(a.readunit, a.header);
    indexing_types::indexer_release(ix);
    if (a.report) {
        dims15 sizes;
        // The report shows the counts read, not the extents in memory. Dimensions after n are
        // given as 1, because hmtoreadarray may still hold its default 0 there.
        sizes.fill(1);
        std::copy(a.hmtoreadarray.begin(), a.hmtoreadarray.begin() + static_cast<std::ptrdiff_t>(n), sizes.begin());
        rprwhsv3("r", a.readintoint ? "i" : "r", static_cast<std::int32_t>(n), sizes, a.lenstringstoread, true,
                 a.header, 78, errmes);
    }
}

// The arguments come by value, so emptying the map spans leaves the caller's record alone, while
// the target spans still point at the caller's storage and the data lands there. Empty maps become
// all zeros in getv3hacess, that is, no dimension is mapped.
void getv3hace(getv3_args a, std::string& lname, std::int32_t& numdimonfile,
               vtbas2::tphasetandeltinfo& thishasetandeltinfo, vtbas2::tphabasicinfo& thishabasicinfo,
               std::string& errmes) {
    a.nssmap = {};
    a.ssdecn = {};
    a.ssmp = {};
    a.ssmpst = {};
    a.ssios = {};
    getv3hacess(a, lname, numdimonfile, thishasetandeltinfo, thishabasicinfo, errmes);
}

namespace {
// Fills what the typed readers have in common and leaves all four target flags false. The caller
// must set exactly one, with its span, size and start, before reading.
getv3_args plain_read(std::int32_t readunit, std::string_view header, const dims15& dimarray, const dims15& stposarray,
                      const dims15& hmtoreadarray, bool report) {
    getv3_args a;
    a.readunit = readunit;
    a.header = std::string(header);
    a.dimarray = dimarray;
    a.stposarray = stposarray;
    a.hmtoreadarray = hmtoreadarray;
    a.report = report;
    return a;
}
// Drops the dimension count and both information records, so callers of the typed readers get only
// the long name and the data.
void read_without_info(const getv3_args& a, std::string& lname, std::string& errmes) {
    std::int32_t ndim = 0;
    vtbas2::tphasetandeltinfo se;
    vtbas2::tphabasicinfo basic;
    getv3hace(a, lname, ndim, se, basic, errmes);
}
}  // namespace

void getv3cvc(std::int32_t readunit, std::string_view header, const dims15& dimarray, std::int64_t sizechararray,
              std::int64_t chararrstpos, std::int32_t lenstringsinmemory, std::int32_t lenstringstoread,
              const dims15& stposarray, const dims15& hmtoreadarray, bool report, std::string& lname,
              std::string& errmes, std::span<char> chararr) {
    getv3_args a = plain_read(readunit, header, dimarray, stposarray, hmtoreadarray, report);
    a.readintochar = true;
    // The size arrives in strings and is turned into characters here, but the start position is
    // passed on as it is and must already count characters. With strings of 12, the third string
    // starts at 25.
    a.sizechararray = sizechararray * lenstringsinmemory;
    a.chararr = chararr;
    a.chararrstpos = chararrstpos;
    a.lenstringsinmemory = lenstringsinmemory;
    a.lenstringstoread = lenstringstoread;
    read_without_info(a, lname, errmes);
}

void getv3dvc(std::int32_t readunit, std::string_view header, const dims15& dimarray, std::int64_t sizedoublearray,
              std::span<double> doublearr, std::int64_t doublearrstpos, const dims15& stposarray,
              const dims15& hmtoreadarray, bool report, std::string& lname, std::string& errmes) {
    getv3_args a = plain_read(readunit, header, dimarray, stposarray, hmtoreadarray, report);
    a.readintodouble = true;
    a.sizedoublearray = sizedoublearray;
    a.doublearr = doublearr;
    a.doublearrstpos = doublearrstpos;
    read_without_info(a, lname, errmes);
}

void putv3haessnc(putheaders::putv3haess_args a, std::string& errmes) {
    // These settings replace whatever the caller put in the record, but only in this function's
    // own copy of it.
    a.copytooutarray = a.copytooutarraydbl = a.copytooutintarray = false;
    a.copystyle = "gaps";
    a.outarraydims.fill(1);
    putheaders::putv3haess(a, errmes);
}

// Only removes the maps; the copy settings are then overridden in putv3haessnc, so both write
// entry points share them.
void putv3haenossnc(putheaders::putv3haess_args a, std::string& errmes) {
    a.nssmap = {};
    a.ssdecn = {};
    a.ssmp = {};
    a.ssmpst = {};
    a.ssios = {};
    putv3haessnc(a, errmes);
}

namespace {

constexpr std::int32_t stel_alloc_status = 5014;

// A blank store of n characters (at least one); a failed allocation stops the run.
std::vector<char> blank_store(std::string_view caller, std::int64_t n, std::string& errmes) {
    // Both ways an allocation can fail, too little memory or a length beyond what a vector can
    // hold, fall through to the single stop below.
    try {
        if (n > static_cast<std::int64_t>(std::vector<char>().max_size())) throw std::length_error("stel");
        // Zero and negative sizes also give one blank, so the store is never empty and its data
        // pointer is usable.
        return std::vector<char>(static_cast<std::size_t>(std::max<std::int64_t>(n, 1)), ' ');
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    termination::error_stop(caller, errmes, termination::alloc_err_id, stel_alloc_status);
    std::exit(termination::exit_internal);
}

// Reports a programming error under the name passed in, unlike user_stop, which reports a user
// error under a fixed name.
[[noreturn]] void internal_stop(std::string_view caller, std::string_view text) {
    termination::error_stop(caller, text, termination::prog_err_id);
    std::abort();
}

// Cutting comes before trimming: a blank that ends up last because of the cut is then removed too.
// In the other order it would stay.
std::string name_field(std::string_view s) {
    return std::string(vt::trim_right(s.substr(0, std::min(s.size(), vtbas2::ha_name_width))));
}

}  // namespace

void allocstelv3(const vtbas2::tphabasicinfo& b, vtbas2::tphasetandeltinfo& se, std::string& errmes) {
    std::int64_t need = 0;
    // Negative lengths and counts are taken as 0. A product beyond 8 bytes becomes the largest
    // integer, so that the allocation fails and stops the run; a wrapped product could pass as a
    // small size. Names of 12 characters for 1000 elements need 12000.
    if (__builtin_mul_overflow(static_cast<std::int64_t>(std::max(b.maxlenseteltname, 0)),
                               std::max<std::int64_t>(b.numseteltherei8, 0), &need))
        need = std::numeric_limits<std::int64_t>::max();
    // A store that is large enough is kept with its contents and its recorded total. A smaller one
    // is replaced by blanks, not extended, so names must be filled in after this call.
    if (se.stel && static_cast<std::int64_t>(se.stel->size()) >= need) return;
    se.stel = blank_store("AllocStelV3", need, errmes);
    se.totalsizestel = need;
}

void convhaseteltinfotooldbits(const vtbas2::tphabasicinfo& b, const vtbas2::tphasetandeltinfo& se,
                               std::int32_t mmargold, old_setel_arrays& old, bool convertstel, std::int32_t mmel,
                               std::string_view dname2, std::string& errmes) {
    (void)dname2;
    constexpr std::string_view name_c = "ConvHASetEltInfoToOldBits";
    vt_callinfo::scope trace(name_c);
    // The element numbers and addresses are narrowed from the record to 4 bytes further down, so
    // records reported as too big have to stop here first.
    if (vtbas1_procedures::hasizebiggerthani4(b, errmes)) internal_stop(name_c, "E-HA size larger than MaxIntI4");
    if (vtbas1_procedures::haeltsizebiggerthani4(se, errmes))
        internal_stop(name_c, "E-HA STEL size larger than MaxIntI4");
    // The caller's arrays must hold what is asked for.
    const std::size_t m = static_cast<std::size_t>(std::max(mmargold, 0));
    // The limit on mmargold protects the record's own arrays, the other tests protect the caller's
    // spans. A count of 0 or less passes: the per-argument arrays then stay as they were, while
    // the values that are not per argument are still set.
    if (mmargold > vtbas2::max_ha_args || old.rdstnm.size() < m || old.stno.size() < m || old.rdelst.size() < m ||
        old.elno.size() < m || old.rdelad.size() < m || old.argeltnamearray.size() < m)
        internal_stop(name_c, "E-Argument arrays shorter than the arguments asked for");
    old.acdmkn = se.coeffdimknown;
    old.acdim = se.coeffdim;
    old.csname = name_field(se.csname);
    old.stknow = se.setinfoknown;
    for (std::size_t i = 0; i < m; ++i) {
        old.rdstnm[i] = name_field(se.setnames[i]);
        old.rdelst[i] = se.argstatus[i];
        old.elno[i] = static_cast<std::int32_t>(se.argelno[i]);
        // Each argument counts as having its own set, numbered by position, so the third argument
        // gets 3 even if it shares its set with the first.
        old.stno[i] = static_cast<std::int32_t>(i + 1);
    }
    for (std::size_t i = 0; i < m; ++i) old.rdelad[i] = static_cast<std::int32_t>(se.argelad[i]);
    if (convertstel) {
        const std::int64_t len = std::max(se.lenstringsinstel, 0);
        const std::int64_t have = se.stel ? static_cast<std::int64_t>(se.stel->size()) : 0;
        const std::int64_t room = std::min<std::int64_t>(std::max(mmel, 0), static_cast<std::int64_t>(old.stel.size()));
        for (std::int64_t k = 1; k <= se.numstringsinstel; ++k) {
            // The stated limit is tested before the real one, so the two mistakes give different
            // messages. With mmel 100 and a span of 80, name 81 stops at the second test; with
            // mmel 50, name 51 stops at the first.
            if (k > mmel) internal_stop("ConvToOld", "BadSizeConvToOld");
            if (k > room) internal_stop("ConvToOld", "E-Element name array shorter than stated");
            // Name k is the k-th run of len characters; what the store does not hold is blank.
            const std::int64_t from = std::min((k - 1) * len, have), to = std::min(k * len, have);
            // With names of 12 characters and a store of 30, name 3 takes the 6 characters from
            // offset 24, and name 4 has both ends at 30 and comes out empty.
            const std::string_view run =
                to > from ? std::string_view(se.stel->data() + from, static_cast<std::size_t>(to - from))
                          : std::string_view();
            old.stel[static_cast<std::size_t>(k - 1)] = name_field(run);
        }
    }
    for (std::size_t i = 0; i < m; ++i) old.argeltnamearray[i] = name_field(se.argeltnames[i]);
}

// Turns the vector arguments into a getv3_args record covering the whole header and reads through
// getv3hace, so all the bounds checks there apply. The old argument arrays are touched only when
// readse is set.
void grdivce(const grdivce_args& a, std::string& lname, vtbas2::tphabasicinfo& thishabasicinfo,
             vtbas2::tphasetandeltinfo& thishasetandeltinfo, bool readse, old_setel_arrays& old, std::int32_t mmel,
             std::string& errmes) {
    constexpr std::string_view name_g = "GRDIVCE";
    vt_callinfo::scope trace(name_g);
    thishasetandeltinfo.stel.reset();
    const int flags = a.readintosinglevector + a.readintodoublevector + a.readintointegervector;
    if (flags != 1) internal_stop(name_g, "E-Expect exactly one of ReadIntoSingle/Double/IntVec to be true");
    getv3_args g;
    g.readunit = a.readunit;
    g.header = a.header;
    // Counts equal extents and starts are 1, so the whole expected shape is read. Entries after
    // the header's own dimensions may be 0 or 1, since only an extent above 1 adds a dimension.
    for (std::size_t d = 0; d < vtbas2::max_ha_args; ++d) {
        g.dimarray[d] = g.hmtoreadarray[d] = a.expsizearray[d];
        g.stposarray[d] = 1;
    }
    thishasetandeltinfo.stel = blank_store(name_g, mmel, errmes);
    if (a.readintosinglevector) {
        g.readintosingle = true;
        g.sizesinglearray = a.dimsinglevector;
        g.singlearr = a.singlevector;
        g.singlearrstpos = a.singlevectorstartpos;
    } else if (a.readintodoublevector) {
        g.readintodouble = true;
        g.sizedoublearray = a.dimdoublevector;
        g.doublearr = a.doublevector;
        g.doublearrstpos = a.doublevectorstartpos;
    } else {
        g.readintoint = true;
        g.sizeintarray = a.dimintegervector;
        g.intarr = a.integervector;
        g.intarrstpos = a.integervectorstartpos;
    }
    // There is no character target here; the length to read goes no further than the report call,
    // which gets 1.
    g.lenstringsinmemory = g.lenstringstoread = 1;
    g.report = a.report;
    std::int32_t ndim = 0;
    getv3hace(g, lname, ndim, thishasetandeltinfo, thishabasicinfo, errmes);
    // All max_ha_args arguments are asked for whatever the header's own count is, so each
    // per-argument span in old needs that many entries or the conversion stops the run.
    if (readse)
        convhaseteltinfotooldbits(thishabasicinfo, thishasetandeltinfo, vtbas2::max_ha_args, old, true, mmel, "MMEL",
                                  errmes);
}

// The integer flag keeps its default false, so exactly one of the two flags given must be true or
// grdivce stops.
void grdvc(std::int32_t readunit, std::string_view header, bool readintosinglevector, std::int32_t dimsinglevector,
           std::span<float> singlevector, std::int32_t singlevectorstartpos, bool readintodoublevector,
           std::int32_t dimdoublevector, std::span<double> doublevector, std::int32_t doublevectorstartpos,
           const std::array<std::int32_t, vtbas2::max_ha_args>& expsizearray, bool report, std::string& lname,
           std::string& errmes) {
    grdivce_args a;
    a.readunit = readunit;
    a.header = std::string(header);
    a.readintosinglevector = readintosinglevector;
    a.dimsinglevector = dimsinglevector;
    a.singlevector = singlevector;
    a.singlevectorstartpos = singlevectorstartpos;
    a.readintodoublevector = readintodoublevector;
    a.dimdoublevector = dimdoublevector;
    a.doublevector = doublevector;
    a.doublevectorstartpos = doublevectorstartpos;
    a.expsizearray = expsizearray;
    a.report = report;
    vtbas2::tphabasicinfo basic;
    vtbas2::tphasetandeltinfo se;
    // This record has empty spans, which is enough only because readse is passed as false; the
    // conversion would refuse them.
    old_setel_arrays old;
    grdivce(a, lname, basic, se, false, old, 1, errmes);
}

}  // namespace general_v3_io
