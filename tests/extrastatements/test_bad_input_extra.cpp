// Damaged extra statements: random text after the first word is reported, never read past the
// statement, and never stops the run (the store always ends a statement with ";").
#include <random>
#include <string>

#include "extra_fixture.hpp"
#include "extrastatements/extra_driver.hpp"
#include "extrastatements/extra_parsers.hpp"

namespace {

// Sends 400 generated statements through the parsers, xfile texts to kdsfl and xpostsim texts to
// kdsps in turn, and checks the state they leave instead of particular messages. The decoder
// state, flags, captured output and file count are shared globals, so each round clears them
// before it stores its single statement.
class BadExtraInput : public ExtraTest {};

TEST_F(BadExtraInput, RandomStatementsAreReportedOrAccepted) {
    // The fixed seed repeats the same texts from run to run with a given standard library, so a
    // failing statement can be reproduced.
    std::mt19937 rng(20261217);
    const std::string alphabet = "abcXYZ019_@$.,;:()[]{}<>=+-*/^&\\\"#!%?' \tnewtextsseparatorTAB";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    open_information_file();
    for (int k = 0; k < 400; ++k) {
        std::string text;
        const int n = length(rng);
        for (int i = 0; i < n; ++i) text += alphabet[pick(rng)];
        const bool file = k % 2 == 0;
        SCOPED_TRACE(text);
        kdsdec::reset();
        kdpflags::reset();
        out.clear();
        kdkxcom1::numfl = 0;
        store({std::string(file ? "xfile " : "xpostsim ") + text + " ;"});
        place_reader(1);
        std::string e;
        bool eof = false;
        if (file) {
            std::int32_t tbn = 0;
            std::string label(80, ' ');
            kdsfl(eof, tbn, label, vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1),
                  true, e);
            // numfl was zeroed above, so it is 1 exactly when this statement was accepted and
            // entered.
            EXPECT_EQ(kdkxcom1::numfl, kdsdec::vtok ? 1 : 0);
        } else {
            kdsps(eof, vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true, e);
        }
        EXPECT_FALSE(eof);
        EXPECT_LE(kdsdec::rdcpos, vtcm::cmen(1));
        // semok has to agree with the two error counters: true only while both are zero.
        EXPECT_EQ(kdpflags::semok, kdsdec::nsyer + kdsdec::nsmer == 0);
    }
}

}  // namespace
