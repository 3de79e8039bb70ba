// The command-file store filled directly with statements as the reader stores them, for tests of
// the routines that read the store.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cmdfile/vtcm.hpp"

namespace vt_test {

// The store holding these statements (each ending in ";"), end to end from position 1.
inline void store_statements(const std::vector<std::string>& statements) {
    std::string all;
    vtcm::ncm = vtcm::mmcm = static_cast<std::int32_t>(statements.size());
    vtcm::cmst.assign(std::max(vtcm::mmcm, 1), 0);
    vtcm::cmen.assign(std::max(vtcm::mmcm, 1), 0);
    for (std::size_t k = 0; k < statements.size(); ++k) {
        vtcm::cmst(static_cast<std::int64_t>(k + 1)) = static_cast<std::int32_t>(all.size() + 1);
        all += statements[k];
        vtcm::cmen(static_cast<std::int64_t>(k + 1)) = static_cast<std::int32_t>(all.size());
    }
    vtcm::mmcmch = static_cast<std::int32_t>(all.size());
    vtcm::cmch.assign(std::max<std::int64_t>(vtcm::mmcmch, 1), ' ');
    for (std::size_t i = 0; i < all.size(); ++i) vtcm::cmch(static_cast<std::int64_t>(i + 1)) = all[i];
}

}  // namespace vt_test
