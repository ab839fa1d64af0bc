-- The numbering sequence of the run identifiers, for the kinds that have sequences
-- (Firebird, Oracle); SQLite and the ODBC file databases number runs by MAX(RUN_ID) + 1.
CREATE SEQUENCE RUNGEN;
