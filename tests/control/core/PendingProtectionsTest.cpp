/*
 * Checks a store of timed crosspoint protections: Add files them by line pair, Take hands back the
 * newest match as hex and removes it, Expire drops the old ones.
 */
#include <gtest/gtest.h>

#include "control/core/PendingProtections.h"

using namespace talmaro;

TEST(PendingProtections, NewestOfThePairGoesOutOnce) {
  TPendingProtections p;
  p.Add(1, 3, 2, 0);
  p.Add(1, 5, 2, 10);
  p.Add(4, 1, 2, 20);
  EXPECT_EQ(p.Take(1, 2, 30), QByteArray("0001000205"));
  EXPECT_EQ(p.Take(1, 2, 30), QByteArray("0001000203"));
  EXPECT_EQ(p.Take(1, 2, 30), QByteArray());
  EXPECT_EQ(p.Take(2, 4, 30), QByteArray());  // the pair, not reversed
  EXPECT_EQ(p.Count(), 1);
}

TEST(PendingProtections, UnconfirmedItemsHaveABoundedLife) {
  TPendingProtections p;
  p.Add(0x1234, 0, 0xABC, 0);
  p.Add(7, 2, 8, TPendingProtections::LifeMs);
  EXPECT_EQ(p.Take(0x1234, 0xABC, TPendingProtections::LifeMs), QByteArray("12340ABC00"));
  p.Add(0x1234, 0, 0xABC, 0);
  // An age of exactly LifeMs still counts; one more and Take returns nothing and drops the entry.
  EXPECT_EQ(p.Take(0x1234, 0xABC, TPendingProtections::LifeMs + 1), QByteArray());
  EXPECT_EQ(p.Count(), 1);
  p.Expire(2 * TPendingProtections::LifeMs + 1);
  EXPECT_EQ(p.Count(), 0);
}
