// Status checks for tests: a status that must be done, shown with its
// message when it is not.
#pragma once

#include <gtest/gtest.h>

#include "dataset/status.h"

#define ASSERT_OK(expr)                                   \
    do {                                                  \
        const ::ambrel::dataset::Status status_ = (expr); \
        ASSERT_TRUE(status_.ok()) << status_.message();   \
    } while (0)
#define EXPECT_OK(expr)                                   \
    do {                                                  \
        const ::ambrel::dataset::Status status_ = (expr); \
        EXPECT_TRUE(status_.ok()) << status_.message();   \
    } while (0)
