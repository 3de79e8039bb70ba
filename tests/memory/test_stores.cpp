// The simulation stores and their allocators, the element store and index-value stack, the
// subset-map store, the string-valued coefficient store and the statement argument lookups.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "memory/allocation_moments.hpp"
#include "memory/qrinc3.hpp"
#include "runtime/vt_labels.hpp"
#include "tests/memory/memory_fixture.hpp"
#include "tests/support/stop_cases.hpp"

using namespace kdkxcom1;

// Drives the allocators of the simulation stores through their action codes: "p" makes a store for
// the first time, "d" replaces one that is there, and a code outside the accepted ones stops the
// run. The stores are global, so what one call leaves allocated is what the next call meets, and
// the order of calls inside a test matters. Stops are matched by exit code and by a pattern over
// the printed text, while other results are read straight from the stores and their bounds. Failed
// allocations are staged through vt_alloc_seam. Later tests go on to element names, lookups,
// labels and the moments at which a run allocates.
TEST_F(Memory, StoreAllocatorStops) {
    // A row holds a label, the calls, the exit code and a pattern. Code 1 goes with allocations
    // and releases that fail, code 4 with unexpected actions. Rows must not see one another's
    // stores: "allcow d unallocated" follows a row that allocates the same store with "p". The
    // first pattern accepts its two texts in either order.
    const vt_test::stop_case cases[] = {
        {"allcow p twice", [](std::string& m) { qrinc8::allcow("p", 1, m); qrinc8::allcow("p", 1, m); }, 1,
         "ROUTINE:ALLCOW\\)(.*\n)*.*IOSTAT value is 5014|IOSTAT value is 5014(.*\n)*.*ROUTINE:ALLCOW"},
        {"allcow d unallocated", [](std::string& m) { qrinc8::allcow("d", 1, m); }, 1, "ROUTINE:ALLCOW"},
        {"allcow x", [](std::string& m) { qrinc8::allcow("x", 1, m); }, 4, "E-Unexpected ACTION"},
        {"kxalcp x", [](std::string& m) { qrcomp::kxalcp("q", 1, m); }, 4, "ROUTINE:KXALCP"},
        {"allcss twice", [](std::string& m) { qrinc1::allcss(2, m); qrinc1::allcss(2, m); }, 1, "ROUTINE:ALLCSS"},
        {"allmnc twice", [](std::string& m) { qrinc5::allmnc(2, m); qrinc5::allmnc(2, m); }, 1, "ROUTINE:ALLMNC"},
        {"deallril unallocated", [](std::string& m) { qrinc1b::deallril(m); }, 1, "ROUTINE:DEALLRIL"},
        {"all_sim1 half released",
         [](std::string& m) {
             // all_sim1 releases an earlier set of arrays before making the new one. With rhs
             // already gone that set is only half there, and the second call stops instead of
             // passing over the gap.
             qrinc5::all_sim1(2, m);
             qrinc5::rhs.release();
             qrinc5::all_sim1(2, m);
         },
         1, "ROUTINE:ALL_SIM1"},
        {"allel p twice", [](std::string& m) { qrinc3::allel("p", 1, m); qrinc3::allel("p", 1, m); }, 1,
         "ROUTINE:ALLEL"},
        {"allel d unallocated", [](std::string& m) { qrinc3::allel("d", 1, m); }, 1, "ROUTINE:ALLEL"},
        {"kxaiinsvsk both attempts fail",
         [](std::string& m) {
             // The "p" call gives the stack three values to save. Counted from the seam call,
             // allocation 1 is the saved copy, 2 the attempt at 6 and 3 the fallback at 4, so
             // failing from 2 on leaves no way out.
             qrinc3::kxaiinsvsk("p", 3, 3, m);
             vt_alloc_seam::fail_allocations_from(2);
             qrinc3::kxaiinsvsk("d", 6, 4, m);
         },
         1, "ROUTINE:KDAIINSVSK"},
        {"allssm x", [](std::string& m) { qrinc6::allssm("x", 1, m); }, 4, "ROUTINE:ALLSSM\\)\n.*E-Unexpected ACTION"},
        {"allssm d unallocated", [](std::string& m) { qrinc6::allssm("d", 1, m); }, 1, "ROUTINE:ALLSSM"},
        {"allchcsmem d unallocated", [](std::string& m) { qrinc4::allchcsmem("d", 1, m); }, 1, "ROUTINE:ALLCHCSMem"},
        {"allchcsmemps x", [](std::string& m) { psimmod2::allchcsmemps("x", 1, m); }, 4,
         "ROUTINE:ALLCHCSMemPS\\)\n.*E-Unexpected ACTION"},
    };
    vt_test::expect_stops(cases, e);
}

TEST_F(Memory, StoreAllocatorsSizesAndFills) {
    // Size 0 is taken as it is and still counts as allocated, which is why the "d" below finds a
    // store to replace. Trailing blanks in the action make no difference.
    qrinc8::allcow("p", 0, e);
    EXPECT_TRUE(qrinc8::rcow.allocated());
    EXPECT_EQ(qrinc8::rcow.size(), 0);
    EXPECT_EQ(qrinc8::drcow, 0);
    qrinc8::allcow("d  ", 5, e);
    EXPECT_EQ(qrinc8::rcow.size(), 5);

    // Unlike allcow, this one raises its bounds to at least 1: both 0 and -5 become 1.
    qrinc1::alloccinfo(0, -5, e);
    EXPECT_EQ(dimeqoccinfo, 1);
    EXPECT_EQ(dimvcoccinfo, 1);
    EXPECT_EQ(vcoccsinfo.size(), 1);

    // The bounds have to be set before the calls that size by them. With mmsbt at 1, the argument
    // 3 gives 6 entries, and dmstsl at 2 doubles that to 12 for mstsol.
    qrinc5::mmsbt = 1;
    qrinc5::all_lstsol(3, e);
    ASSERT_EQ(qrinc5::lstsol.size(), 6);
    // The f suffix matters: -167.123 has no exact binary form, so the double constant would differ
    // from the stored float.
    for (float v : qrinc5::lstsol) EXPECT_EQ(v, -167.123f);
    qrinc5::dmstsl = 2;
    qrinc5::all_mstsol(3, e);
    EXPECT_EQ(qrinc5::mstsol.size(), 12);
    EXPECT_EQ(qrinc5::mstsol(12), 0.0f);
    qrinc5::dall_mstsol(e);
    qrinc5::dall_mstsol(e);  // nothing allocated: quiet, the bound still 0
    EXPECT_EQ(qrinc5::dim1_mstsol, 0);

    // One argument n gives several lengths: colptr n + 1, xshock n and shenv 2n, here 5, 4 and 8.
    // Numbers start at zero and characters at blank.
    qrinc5::allmnc(4, e);
    EXPECT_EQ(qrinc5::colptr.size(), 5);
    EXPECT_EQ(qrinc5::xshock.size(), 4);
    EXPECT_EQ(qrinc5::shenv.size(), 8);
    EXPECT_EQ(qrinc5::lhsmap(4), 0);
    EXPECT_EQ(qrinc5::cpxnap(1), ' ');
    EXPECT_EQ(qrinc5::cpfsol(2), 0.0f);

    // iww takes 9n entries and ikeep1 10n + 7, so 10 gives 90 and 107, and 2 gives 27. dkeep1
    // holds the length of ikeep1 and has to move with it.
    qrinc5::all_sim1(10, e);
    EXPECT_EQ(qrinc5::iww.size(), 90);
    EXPECT_EQ(qrinc5::ikeep1.size(), 107);
    EXPECT_EQ(qrinc5::dkeep1, 107);
    qrinc5::all_sim1(2, e);  // releases first
    EXPECT_EQ(qrinc5::ikeep1.size(), 27);

    qrinc5::allsrw(3, e);
    qrinc5::allsrw(4, e);  // replaces without complaint
    EXPECT_EQ(qrinc5::simrw.size(), 4);

    // Releases that return quietly when nothing is allocated.
    qrinc5::dall_sol1(e);
    qrinc5::dallbnc(e);
    qrinc5::dallmv(e);
    // The first call releases what all_lstsol made above; the second finds nothing and has to stay
    // quiet.
    qrinc5::dall_lstsol(e);
    qrinc5::dall_lstsol(e);
    qrinc5::dall_newterr(e);
    qrinc5::daldatnfga(e);
    qrinc5::dalfga(e);
    qrinc5::dall_levres(e);
    qrinc5::allmv(2, e);
    EXPECT_EQ(qrinc5::mvxtpc(2), ' ');
    qrinc5::dallmv(e);
    EXPECT_FALSE(qrinc5::mvxtpc.allocated());

    // For n entries cpint holds 11n and cpreal 2n, so 2 gives 22 and 4; cpchar holds n.
    qrcomp::kxalcp("p", 2, e);
    EXPECT_EQ(qrcomp::cpint.size(), 22);
    EXPECT_EQ(qrcomp::cpreal.size(), 4);
    qrcomp::kxalcp("d", 3, e);
    EXPECT_EQ(qrcomp::cpchar.size(), 3);
    qrinc1b::allril(2, 3, 1, e);
    EXPECT_EQ(qrinc1b::is.size(), 150);
    // This release needs the allril before it. With nothing allocated deallril stops, unlike the
    // quiet releases above.
    qrinc1b::deallril(e);
}

// Names shared out of the element store stay as they were shared, wherever the store goes
// after: its names changed one by one or through its characters, grown while shared (a copy)
// and after the holder let go (in place), or released.
TEST_F(Memory, SharedElementNamesOutliveChangesOfTheStore) {
    // change is a plain function pointer, so its lambdas capture nothing and work on the global
    // store alone. An ASSERT inside one returns from the lambda only, and the test goes on.
    struct Change {
        const char* what;
        void (*change)();
        const char* after;  // the store's first name afterwards; null when released
    };
    // The second row writes through the pointer from the non-const data(), a write the store
    // cannot observe. It therefore has to take its own copy when it hands the pointer out, not
    // when the character changes.
    const Change changes[] = {
        {"a name set", [] { qrinc3::stel.set(1, "fish"); }, "fish        "},
        {"characters written", [] { qrinc3::stel.data()[0] = 'g'; }, "good        "},
        {"grown", [] { ASSERT_TRUE(qrinc3::stel.grow(1 << 16)); }, "food        "},
        {"released", [] { qrinc3::stel.release(); }, nullptr},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Needed in each round: allel with "p" stops when the store of the round before is still
        // allocated.
        qrinc3::reset();
        qrinc3::allel("p", 3, e);
        qrinc3::stel.set(1, "food");
        qrinc3::stel.set(3, "drink");
        // The shared pointer starts at name 1 and reaches the names after it. Three names of 12
        // characters make the 36 compared below, with name 2 left blank between "food" and
        // "drink".
        std::shared_ptr<const char> held = qrinc3::stel.share(1);
        // as_const picks the reading data(). The writing one would make the store leave the shared
        // characters at once, and where would then hold the new address before the change under
        // test.
        const char* where = std::as_const(qrinc3::stel).data();
        c.change();
        EXPECT_EQ(std::string(held.get(), 36), "food                    drink       ");
        if (c.after == nullptr) {
            EXPECT_FALSE(qrinc3::stel.allocated());
            continue;
        }
        EXPECT_NE(std::as_const(qrinc3::stel).data(), where) << "the store took a copy of its own";
        EXPECT_EQ(qrinc3::stel(1), c.after);
        EXPECT_EQ(qrinc3::stel(3), "drink       ");
        held.reset();
        where = std::as_const(qrinc3::stel).data();
        qrinc3::stel.set(2, "salt");  // held by no one: no copy
        EXPECT_EQ(std::as_const(qrinc3::stel).data(), where);
        EXPECT_EQ(qrinc3::stel(2), "salt        ");
    }
    // The last row left the store released, so there is nothing to share and the pointer is null.
    EXPECT_EQ(std::as_const(qrinc3::stel).share(1), nullptr);
}

// The longest name of a range of the element store, as the store keeps it, against a scan of
// the names after each change: names set longer and shorter (the run's longest among them),
// characters written straight in, growth, ranges over several runs and parts of runs.
TEST_F(Memory, ElementStoreKnowsTheLongestNameOfARange) {
    constexpr std::int64_t n = 5000;  // runs of 1024 positions: four whole, one part
    qrinc3::reset();
    qrinc3::allel("p", static_cast<std::int32_t>(n), e);
    // The reference answer: it reads the names afresh at each call and ignores trailing blanks, so
    // a stored maximum gone stale shows as a difference. A blank range gives 0.
    auto scanned = [](std::int64_t first, std::int64_t count) {
        std::int32_t m = 0;
        for (std::int64_t k = first; k < first + count; ++k)
            m = std::max(m, static_cast<std::int32_t>(vt::len_trim(qrinc3::stel(k))));
        return m;
    };
    // Pairs are a first position and a count, not a first and a last. {1000, 3000} covers 1000 to
    // 3999: the end of run 1, runs 2 and 3 whole, and part of run 4. {4097, 904} is exactly the
    // short last run.
    const std::pair<std::int64_t, std::int64_t> ranges[] = {{1, n}, {1, 1024}, {1025, 2048}, {700, 1}, {1000, 3000},
                                                            {2049, 2951}, {4097, 904}, {4999, 2}};
    auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        for (const auto& [first, count] : ranges) {
            SCOPED_TRACE(first);
            EXPECT_EQ(qrinc3::stel.longest(first, count), scanned(first, count));
        }
    };
    check("all blank");
    // Lengths cycle from 1 to 5: position 4999 gets 5 characters, 700 gets 1. A single-name range
    // must therefore answer 1 although its run holds names of 5.
    for (std::int64_t k = 1; k <= n; ++k) qrinc3::stel.set(k, std::string(static_cast<std::size_t>(1 + k % 5), 'a'));
    check("names set");
    // The cut to 12 characters leaves "the longest" and one blank, so it counts as 11. In the same
    // way "ten chars " counts as 9, as blanks at the end are not part of the length.
    qrinc3::stel.set(1004, "the longest name");  // longer than the store: cut
    qrinc3::stel.set(3000, "ten chars ");
    check("two longer ones");
    // A shorter name cannot just lower the maximum to its own length: run 1 still holds names of 5
    // characters, so the answer goes back to 5, not to 1.
    qrinc3::stel.set(1004, "x");  // the run's only longest gets shorter
    qrinc3::stel.set(3000, "");
    check("both shortened again");
    // Positions 2049 to 3072 are exactly the third run. Its maximum drops to 0 while ranges
    // reaching into run 4 still answer 5.
    for (std::int64_t k = 2049; k <= 3072; ++k) qrinc3::stel.set(k, "");
    check("a run emptied");
    // Position p starts at byte (p - 1) * 12. No name passes through set here, so the store must
    // take the 10 from the characters themselves, in a run that was blank before.
    std::memcpy(qrinc3::stel.data() + 2500 * 12, "written in", 10);  // position 2501
    check("characters written");
    // The rest of this run is blank, so the answer must fall from 10 to 1; a maximum kept from the
    // direct write would be too large.
    qrinc3::stel.set(2501, "w");
    check("set after characters were written");
    ASSERT_TRUE(qrinc3::stel.grow(n + 3000));
    qrinc3::stel.set(n + 2000, "grown name");
    // The new name lies at 7000, within the added positions 5001 to 8000.
    EXPECT_EQ(qrinc3::stel.longest(n + 1, 3000), 10);
    check("grown");
    EXPECT_EQ(qrinc3::stel.longest(n, 3001), 10);
    // Positions 5002 to 8001 pass the end by one. The answer is 0 for the whole range, not the
    // longest of the part that exists, although "grown name" lies in it. A range starting at 0 is
    // treated alike.
    EXPECT_EQ(qrinc3::stel.longest(n + 2, 3000), 0) << "a range beyond the store";
    EXPECT_EQ(qrinc3::stel.longest(0, 2), 0);
    qrinc3::longstel.set(3, std::string(40, 'q'));
    EXPECT_EQ(qrinc3::longstel.longest(1, n), 40);
}

TEST_F(Memory, ElementStoreAndStack) {
    // A size of 0 becomes 1 here, so position 1 can be read at once and is blank in both stores:
    // 12 characters in stel, 40 in longstel. Shorter names are padded and longer ones cut.
    qrinc3::allel("p", 0, e);
    EXPECT_EQ(qrinc3::mmel, 1);
    EXPECT_EQ(qrinc3::stel(1), std::string(12, ' '));
    EXPECT_EQ(qrinc3::longstel(1), std::string(40, ' '));
    qrinc3::stel.set(1, "food");
    qrinc3::longstel.set(1, "food and drink of every kind, more than forty characters");
    EXPECT_EQ(qrinc3::stel(1), "food        ");
    EXPECT_EQ(qrinc3::longstel(1).size(), 40u);
    qrinc3::allel("d", 3, e);
    EXPECT_EQ(qrinc3::mmel, 3);
    EXPECT_EQ(qrinc3::stel(1), std::string(12, ' '));  // "d" loses the names
    EXPECT_EQ(qrinc3::stel.view().size(), 3);

    qrinc3::kxaiinsvsk("p", 0, 0, e);
    EXPECT_TRUE(qrinc3::iins_values_stack.allocated());
    EXPECT_EQ(qrinc3::dim_iins_values_stack, 0);
    // Released by hand so that the "p" below is again a first allocation.
    qrinc3::iins_values_stack.release();
    qrinc3::kxaiinsvsk("p", 3, 3, e);
    for (std::int32_t i = 1; i <= 3; ++i) qrinc3::iins_values_stack(i) = 10 * i;
    // Save and first new allocation fail... only the first attempt at 6: the bound becomes minval.
    vt_alloc_seam::fail_allocation(2);
    // The saved copy is made, the attempt at 6 fails and the one at 4 succeeds. Four places still
    // hold the three old values, so 30 stays at position 3. This "d" keeps contents, whereas that
    // of allel drops them.
    qrinc3::kxaiinsvsk("d", 6, 4, e);
    EXPECT_EQ(qrinc3::dim_iins_values_stack, 4);
    EXPECT_EQ(qrinc3::iins_values_stack(3), 30);
    // With 0 the seam lets the next call through. The values then survive a second move, from 4
    // places to 8.
    vt_alloc_seam::fail_allocation(0);
    qrinc3::kxaiinsvsk("d", 8, 8, e);
    EXPECT_EQ(qrinc3::iins_values_stack(2), 20);
    EXPECT_EQ(qrinc3::iins_values_stack.size(), 8);
}

TEST_F(Memory, SubsetMapStore) {
    qrinc6::allssm("p", 0, e);
    EXPECT_TRUE(qrinc6::ssmp.allocated());
    EXPECT_EQ(qrinc6::dssmp, 0);
    qrinc6::allssm("d", 4, e);
    for (std::int64_t v : qrinc6::ssmp) EXPECT_EQ(v, 0);
    // The entries become 2, 3, 4, 5, and nssmp says that the first three are in use. setupssi4
    // copies these from 64 to 32 bits, hence 4 at position 3.
    for (std::int32_t i = 1; i <= 4; ++i) qrinc6::ssmp(i) = i + 1;
    qrinc6::nssmp = 3;
    allss("p", 2, e);
    numss = 0;
    // With no subsets counted, entry 1 of ssmpst is still carried over. The 32-bit copy has one
    // place more than the 2 allocated, so 3.
    ssmpst(1) = 4;
    qrinc6::setupssi4(e);
    EXPECT_EQ(qrinc6::ssmpsti4(1), 4);
    EXPECT_EQ(qrinc6::ssmpsti4.size(), 3);
    EXPECT_EQ(qrinc6::ssiosi4.size(), 2);
    EXPECT_EQ(qrinc6::nssmpi4, 3);
    EXPECT_EQ(qrinc6::ssmpi4(3), 4);
    qrinc6::ssmp(1) = 99;
    qrinc6::setupssi4(e);  // a fresh copy
    EXPECT_EQ(qrinc6::ssmpi4(1), 99);
    qrinc6::deallssi4(e);
    qrinc6::deallssi4(e);
    EXPECT_FALSE(qrinc6::ssmpi4.allocated());
    // 3000000000 is above the 32-bit limit of 2147483647 and lies within the three entries in use,
    // so the copy stops instead of wrapping to another number.
    qrinc6::ssmp(2) = std::int64_t{3000000000};
    VT_EXPECT_STOP(qrinc6::setupssi4(e), 4, "E-IntI8 is too large");
}

TEST_F(Memory, StringValuedCoefficientStore) {
    sets({3, 4});
    // The lengths are 8, 5 and 6 characters an element, over 1, 12 and 3 elements. The last one,
    // marked 'y', lives in the separate store of psimmod2, where 3 * 6 fills the 18 characters
    // exactly. The third is real and has no characters.
    coefficients({{'s', {}, "SC", 8}, {'s', {1, 2}, "SM", 5}, {'r', {1}}, {'s', {1}, "PS", 6, 'y'}});
    cschwkst(1) = 17;
    cschwkst(2) = 1;
    cschwkst(4) = 1;
    qrinc4::allchcsmem("p", 100, e);
    psimmod2::allchcsmemps("p", 18, e);
    EXPECT_FALSE(csisallocated(1));  // "p" marks nothing
    qrinc4::allchcsmem("?", 50, e);  // long enough: nothing happens
    EXPECT_EQ(qrinc4::dimchcsmem, 100);
    EXPECT_FALSE(csisallocated(1));
    // Growing from 100 to 120 marks the string-valued coefficients kept in this store. Coefficient
    // 4 stays unmarked because its characters are in the other one.
    qrinc4::allchcsmem("?", 120, e);
    EXPECT_EQ(qrinc4::dimchcsmem, 120);
    EXPECT_TRUE(csisallocated(1));
    EXPECT_TRUE(csisallocated(2));
    EXPECT_FALSE(csisallocated(4));

    const std::int32_t scalar[7] = {};
    const std::int32_t at23[7] = {2, 3};
    // Starting at -1 lets the expected 0 show that the call wrote its result.
    std::int64_t off = -1;
    psimmod2::getoffset1vchcs(1, scalar, off, e);
    EXPECT_EQ(off, 0);
    psimmod2::getoffset1vchcs(2, at23, off, e);
    // The first index runs fastest: element (2,3) has (3 - 1) * 3 + (2 - 1) = 7 elements before
    // it, and 7 * 5 characters make 35.
    EXPECT_EQ(off, 35);

    psimmod2::put1vchcs(1, scalar, 3, "abc", 1, 3, e);
    // Nine characters go into an element of five and are cut to "12345"; the three of "abc" above
    // are padded to eight. They land at 36 to 40, clear of positions 17 to 24.
    psimmod2::put1vchcs(2, at23, 9, "123456789", 1, 9, e);
    char out[1024];
    std::int32_t end = 0;
    psimmod2::get1vchcs(1, scalar, 1024, 1, out, end, e);
    EXPECT_EQ(end, 8);
    EXPECT_EQ(std::string(out, 8), "abc     ");
    EXPECT_EQ(std::string(qrinc4::chcsmem.data() + 16, 8), "abc     ");  // positions 17 to 24
    psimmod2::get1vchcs(2, at23, 1024, 1, out, end, e);
    EXPECT_EQ(std::string(out, 5), "12345");
    const std::int32_t at3[7] = {3};
    psimmod2::put1vchcs(4, at3, 2, "zz", 1, 2, e);
    // Writing starts at position 2 of out, so six characters end at 2 + 6 - 1 = 7 and out[0] is
    // left alone.
    psimmod2::get1vchcs(4, at3, 1024, 2, out, end, e);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(std::string(out + 1, 6), "zz    ");

    // The -1 shows that the total is replaced, not added to: 120 + 18 gives 138 with no
    // coefficient marked allocated.
    kxmemwf::coeffmemalloc = -1;
    csisallocated(1) = false;
    csisallocated(2) = false;
    psimmod2::csucmemalloc(e);
    EXPECT_EQ(kxmemwf::coeffmemalloc, 138.0f);
    csisallocated(3) = true;
    // In double precision the three values of coefficient 3 take 3 * 8 = 24 more, hence 162.
    kxbas1::usedoublec = true;
    psimmod2::csucmemalloc(e);
    EXPECT_EQ(kxmemwf::coeffmemalloc, 162.0f);

    const std::int32_t outside[7] = {4, 1};
    VT_EXPECT_STOP(psimmod2::getoffset1vchcs(2, outside, off, e), 4, "ROUTINE:GetOffset1VCHCS");
    VT_EXPECT_STOP(psimmod2::getoffset1vchcs(3, at3, off, e), 4, "E-Expect string-valued Coeff here");
    VT_EXPECT_STOP(psimmod2::get1vchcs(2, at23, 4, 1, out, end, e), 4, "E-Not room in output array");
    // Element 3 has 12 characters before it, so from 14 it would run from 26 to 31, past the 18
    // there are. From 1 it ended exactly at 18.
    cschwkst(4) = 14;
    VT_EXPECT_STOP(psimmod2::get1vchcs(4, at3, 1024, 1, out, end, e), 4, "E-DimCHCSMemPS error");
    // Eight characters from 115 end at 122, the NewTop in the message, which is above 120.
    cschwkst(1) = 115;
    VT_EXPECT_STOP(psimmod2::put1vchcs(1, scalar, 3, "abc", 1, 3, e), 4,
                   "NewTop=122, DimCHCSMem=120(.*\n)*.*E-DimCHCSMem error");
}

TEST_F(Memory, ArgumentsOfStatements) {
    // COM (4 elements) with subset SUBC (2 elements: the 2nd and 4th of COM), REG (3).
    sets({4, 2, 3});
    stnam(1) = "COM";
    stnam(2) = "SUBC";
    stnam(3) = "REG";
    qrinc3::allel("p", 9, e);
    const char* names[] = {"food", "agri", "mine", "serv", "AGRI", "serv", "north", "south", "east"};
    for (std::int32_t i = 1; i <= 9; ++i) qrinc3::stel.set(i, names[i - 1]);
    // stadd gives the position of a set's first name, so element k of set s is at stadd(s) + k -
    // 1: the second of SUBC is at 6, "serv".
    stadd(1) = 1;
    stadd(2) = 5;
    stadd(3) = 7;
    coefficients({{'r', {1, 3}, "C"}, {'r', {2}, "D"}, {'r', {}, "SCAL"}});

    std::int32_t nind = -1, full[15], sizes[15];
    qrinc5::getfullargsetno("cs", 1, nind, full, e);
    EXPECT_EQ(nind, 2);
    EXPECT_EQ(full[1], 3);
    EXPECT_EQ(full[2], 0);
    qrinc5::getsizesarray("cs", 1, sizes, e);
    // Places past the last argument hold 1 in the sizes but 0 in the set numbers, so multiplying
    // the sizes still gives the element count.
    EXPECT_EQ(sizes[0], 4);
    EXPECT_EQ(sizes[1], 3);
    EXPECT_EQ(sizes[14], 1);
    qrinc5::getfullargsetno("cs", 3, nind, full, e);
    EXPECT_EQ(nind, 0);
    EXPECT_EQ(full[0], 0);

    kxalrd(2, e);
    kxalwr(2, e);
    kxalds(1, e);
    // READ of C at (food, all of REG): element 1 of COM.
    rdcsn(1) = 1;
    // A negative argument names one element, here number 1 of the set in rdseteltisin. A positive
    // one with no such set stands for a whole set and comes back with element 0.
    rdarg(1, 1) = -1; rdseteltisin(1, 1) = 1;
    rdarg(1, 2) = 3;
    std::int32_t set[7], elt[7];
    qrinc5::getrwdseteltargno("rd", "cs", 1, set, elt, e);
    EXPECT_EQ(set[0], 1);
    EXPECT_EQ(elt[0], 1);
    EXPECT_EQ(set[1], 3);
    EXPECT_EQ(elt[1], 0);
    EXPECT_EQ(set[6], 0);
    // An element given in the subset comes back in the declared set: "AGRI" of SUBC is agri of COM.
    rdarg(1, 1) = -1; rdseteltisin(1, 1) = 2;
    qrinc5::getrwdseteltargno("rd", "cs", 1, set, elt, e);
    EXPECT_EQ(set[0], 1);
    EXPECT_EQ(elt[0], 2);
    // A WRITE inside a LOOP over SUBC at its second value: serv, the 4th of COM; over SUBC itself for D.
    loopigarray[2].loopvalue = 2;
    wrcsn(1) = 1;
    // With a set in wrseteltisin, the 3 points to the third loop index, loopigarray[2], not to set
    // 3. On the next line wrseteltisin is left unset, and the same 3 means all of REG.
    wrarg(1, 1) = 3; wrseteltisin(1, 1) = 2;
    wrarg(1, 2) = 3;
    qrinc5::getrwdseteltargno("wr", "cs", 1, set, elt, e);
    EXPECT_EQ(set[0], 1);
    EXPECT_EQ(elt[0], 4);
    wrcsn(2) = 2;
    // D is declared over SUBC, the set of the loop, so the loop value 2 comes back unchanged
    // instead of as the 4 found for COM.
    wrarg(2, 1) = 3; wrseteltisin(2, 1) = 2;
    qrinc5::getrwdseteltargno("wr", "cs", 2, set, elt, e);
    EXPECT_EQ(set[0], 2);
    EXPECT_EQ(elt[0], 2);

    // An element of REG is in no declared COM: the 48-character text.
    rdarg(1, 1) = -2; rdseteltisin(1, 1) = 3;
    VT_EXPECT_STOP(qrinc5::getrwdseteltargno("rd", "cs", 1, set, elt, e), 4,
                   "ROUTINE:GetRWDSetEltArgNo\\)\n.*\\(E-Element south        not found in COM\\)");
    // Zero is neither an element nor a set, so both the read and the write lookup stop on it.
    rdarg(1, 1) = 0;
    VT_EXPECT_STOP(qrinc5::getrwdseteltargno("rd", "cs", 1, set, elt, e), 4, "E-Expect ArgEltNo positive here rd");
    wrarg(2, 1) = 0;
    VT_EXPECT_STOP(qrinc5::getrwdseteltargno("wr", "cs", 2, set, elt, e), 4, "ArgEltNo\\(1\\)=0");
    wrarg(2, 1) = 1; wrseteltisin(2, 1) = -1;
    VT_EXPECT_STOP(qrinc5::getrwdseteltargno("wr", "cs", 2, set, elt, e), 4, "E-Expect wrSetEltIsIn to be non-negative");
    VT_EXPECT_STOP(qrinc5::getrwdseteltargno("xx", "cs", 1, set, elt, e), 4, "E-Unexpected ACTP: xx");
    VT_EXPECT_STOP(qrinc5::getfullargsetno("cs", 4, nind, full, e), 4, "E-CSVCNO out of range \\(cs\\)");
}

TEST_F(Memory, LabelsFromTheCompactStore) {
    qrinc3::allel("p", 4, e);
    vt::array1<std::string> strings{"food", "agri", "", "north"};
    for (std::int32_t i = 1; i <= 4; ++i) qrinc3::stel.set(i, strings(i));
    // elad holds the first position of a set's names: argument 2 of set 1 is name 2, "agri", and
    // argument 1 of set 2 is name 4, "north".
    const vt::array1<std::int32_t> arg{2, 1}, argset{1, 2}, elad{1, 4};
    const vt::array1<char> stelst{'k', 'k'};
    std::string a(40, ' '), b(40, ' ');
    std::int32_t la = 0, lb = 0;
    vtatc2(2, 2, arg, argset, 2, stelst, elad, 4, strings, ",", true, a, la, e);
    vtatc2(2, 2, arg, argset, 2, stelst, elad, 4, qrinc3::stel.view(), ",", true, b, lb, e);
    EXPECT_EQ(a.substr(0, static_cast<std::size_t>(la)), "(\"agri\",\"north\")");
    // Whole buffers are compared, so the blanks after the label have to agree too.
    EXPECT_EQ(b, a);
    EXPECT_EQ(lb, la);

    const vt::array1<std::string> stnm{"COM", "REG"};
    // Element 3 of COM is the empty name and appears as one quoted blank; element 0 stands for the
    // set itself and gives its name without quotes.
    const vt::array1<std::int32_t> stn{1, 2}, eln{3, 0};
    std::string s1(30, ' '), s2(30, ' ');
    vtses3(2, ",", 2, stn, eln, 2, stnm, stelst, elad, 4, strings, s1, la, e);
    vtses3(2, ",", 2, stn, eln, 2, stnm, stelst, elad, 4, qrinc3::stel.view(), s2, lb, e);
    EXPECT_EQ(s1.substr(0, static_cast<std::size_t>(la)), "(\" \",REG)");
    EXPECT_EQ(s2, s1);
}

// Gragg's and the midpoint method keep the last solution (LSTSOL, one column a result) and the
// coefficient work store of the leapfrog passes; Euler's method keeps neither.
TEST_F(Memory, LeapfrogMethodsKeepTheLastSolution) {
    struct method_case {
        solution_method method;
        std::int32_t lstsol_columns, rcow;
    };
    // Both counts are passed in for all three methods. The leapfrog ones get xbncol + 1 = 5
    // columns and the 7 of xrcow; Euler stays at the minimum of 1.
    const method_case cases[] = {{solution_method::euler, 1, 1},
                                 {solution_method::midpoint, 5, 7},
                                 {solution_method::gragg, 5, 7}};
    for (const method_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        // Each round runs the moments from the start, and first allocations stop on stores that
        // are still there.
        clear();
        vt_moments::model_counts counts;
        counts.numin = 3;
        counts.ncsstn = 5;
        vt_moments::after_model_counts(counts, e);
        vt_moments::at_preliminary_pass(e);
        vt_moments::after_prelim a;
        a.runtcs = a.simulating = true;
        a.xbncol = 4;
        a.xrcow = 7;
        a.method = c.method;
        vt_moments::after_preliminary_pass(a, e);
        EXPECT_EQ(qrinc5::dim1_lstsol, c.lstsol_columns);
        EXPECT_EQ(qrinc8::drcow, c.rcow);
    }
}

TEST_F(Memory, AllocationMomentsOfADataModel) {
    // Counts of zero still give bounds of 1, as with tcsmvc and dcsmvc; the others pass through
    // unchanged.
    vt_moments::model_counts c;
    c.tcsmvc = 0;
    c.numin = 3;
    c.ncsstn = 5;
    c.numcp = 2;
    c.tpcsvr = 4;
    vt_moments::after_model_counts(c, e);
    EXPECT_EQ(qrinc1::dcsmvc, 1);
    EXPECT_EQ(qrinc5::mmnin, 3);
    EXPECT_EQ(qrinc1::csstn.size(), 5);
    EXPECT_EQ(qrinc1::mmncvc, 1);
    EXPECT_EQ(qrcomp::mmncp, 2);
    EXPECT_EQ(qrinc1::dcsvrs, 4);
    EXPECT_FALSE(qrinc1b::rs.allocated());  // no interpreter arrays unless asked for
    EXPECT_EQ(qrinc3::dim_iins_values_stack, 1);

    vt_moments::at_preliminary_pass(e);
    vt_moments::at_preliminary_pass(e);  // a later preliminary pass re-makes them
    EXPECT_EQ(qrinc4::dimchcsmem, 1);
    EXPECT_EQ(qrinc8::drcow, 1);
    EXPECT_EQ(qrinc6::dssmp, 1);

    // simulating is not set here, so the solver stores stay at their smallest, ikeep1 at 10 * 1 +
    // 7 = 17, while the string store still grows to the 40 asked for.
    vt_moments::after_prelim a;
    a.runtcs = true;
    a.tpchcsmem = 40;
    vt_moments::after_preliminary_pass(a, e);
    EXPECT_FALSE(qrinc5::cumcol.allocated());
    EXPECT_FALSE(qrinc5::exlst.allocated());
    EXPECT_EQ(simres0::simres.size(), 1);
    EXPECT_EQ(qrinc5::lstsol.size(), 1);
    EXPECT_EQ(qrinc5::simrw.size(), 1);
    EXPECT_EQ(qrinc5::ikeep1.size(), 17);
    EXPECT_EQ(qrinc4::dimchcsmem, 40);

    // The order: the third allocation of the first moment is the coefficient argument list.
    clear();
    // The count depends on the order inside after_model_counts: an allocation added ahead of the
    // argument list would shift it, and this 3 with it.
    vt_alloc_seam::fail_allocation(3);
    VT_EXPECT_STOP(vt_moments::after_model_counts(c, e), 1, "ROUTINE:ALLCSS");
}
