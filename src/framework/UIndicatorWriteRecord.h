#pragma once
// The record an SQLite database keeps, through triggers of its own, of the indicator keys
// (region, indicator, dekad, year) written since the last check that found no value stored in
// both indicator tables. A value can only come to stand in both tables through a write, so the
// check need only read the recorded keys, and its time no longer grows with the database.
//
// The triggers fire for every writer of the file, this program or another. The record is trusted
// only while its table and its triggers stand exactly as made here; a database without them, or
// with them changed, gets the check over both tables whole, and the record is made anew, together
// with that check, under the database's write lock.

#include "framework/UDbConnection.h"

namespace indicator_write_record {

// True when the record's table and its four triggers stand in the database as made here.
bool Trusted(TSQLConnection& aConnection);

// Drops what stands under the record's names and makes the empty table and the triggers.
void Make(TSQLConnection& aConnection);

// True when a recorded key is stored in both indicator tables.
bool HoldsDuplicates(TSQLConnection& aConnection);

// Empties the record (after a check that found nothing).
void Clear(TSQLConnection& aConnection);

// Begins a transaction that holds the database's write lock, so that no other writer comes
// between the check and the change of the record; false when the lock cannot be had (a
// read-only file, a writer that keeps it, a transaction already open).
bool BeginWriteLock(TSQLConnection& aConnection);

}  // namespace indicator_write_record
