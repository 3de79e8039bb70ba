// The left-hand side of the test model L of order n (tools/model_inputs, as the simulation's
// tests make it): the nonzero entries of A, by columns.
#pragma once

#include <cstddef>

#include "tools/lu_model_matrix/lu_model_matrix.hpp"
#include "tools/model_inputs/equation_models.hpp"

namespace bench_model_l {

inline lu_model_matrix::triplets matrix(int n) {
    model_inputs::options o;
    o.n1 = n;
    o.n2 = 5;
    const model_inputs::linear_data d = model_inputs::make_linear_data(o);
    lu_model_matrix::triplets t;
    t.n = n;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            const float v = d.a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n];
            if (v == 0.0f) continue;
            t.row.push_back(i);
            t.col.push_back(j);
            t.val.push_back(v);
        }
    return t;
}

}  // namespace bench_model_l
