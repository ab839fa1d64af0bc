/* A preload library for the batch bench: it registers SQLite's statement trace on every
 * connection the process opens and appends the text of every statement run (its bound values
 * filled in), one a record ended by a NUL byte, to the file named by KORVANA_SQL_TRACE. Each
 * preparation is counted too; the count is written to that file's name plus ".prepared" when
 * the process ends. Nothing is traced without the variable. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE* gTrace = NULL;

/* The next definition of a function (POSIX's way to store dlsym's answer in a function pointer). */
#define NEXT(pointer, name) (*(void**)(&(pointer)) = dlsym(RTLD_NEXT, name))
static long long gPrepared = 0;

static int OnStatement(unsigned aEvent, void* aContext, void* aStatement, void* aText) {
  (void)aContext;
  if (aEvent != SQLITE_TRACE_STMT || gTrace == NULL) return 0;
  const char* text = (const char*)aText;
  if (strncmp(text, "--", 2) == 0) return 0; /* a trigger's statement, not the program's */
  char* expanded = sqlite3_expanded_sql((sqlite3_stmt*)aStatement);
  const char* sql = expanded != NULL ? expanded : text;
  fwrite(sql, 1, strlen(sql) + 1, gTrace);
  sqlite3_free(expanded);
  return 0;
}

static void Attach(sqlite3* aDb) {
  if (aDb == NULL) return;
  if (gTrace == NULL) {
    const char* name = getenv("KORVANA_SQL_TRACE");
    if (name == NULL) return;
    gTrace = fopen(name, "wb");
    if (gTrace == NULL) return;
  }
  sqlite3_trace_v2(aDb, SQLITE_TRACE_STMT, OnStatement, NULL);
}

int sqlite3_open_v2(const char* aName, sqlite3** aDb, int aFlags, const char* aVfs) {
  int (*real)(const char*, sqlite3**, int, const char*);
  NEXT(real, "sqlite3_open_v2");
  const int status = real(aName, aDb, aFlags, aVfs);
  if (status == SQLITE_OK) Attach(*aDb);
  return status;
}

int sqlite3_open(const char* aName, sqlite3** aDb) {
  int (*real)(const char*, sqlite3**);
  NEXT(real, "sqlite3_open");
  const int status = real(aName, aDb);
  if (status == SQLITE_OK) Attach(*aDb);
  return status;
}

int sqlite3_prepare_v2(sqlite3* aDb, const char* aSql, int aBytes, sqlite3_stmt** aStatement,
                       const char** aTail) {
  int (*real)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
  NEXT(real, "sqlite3_prepare_v2");
  ++gPrepared;
  return real(aDb, aSql, aBytes, aStatement, aTail);
}

int sqlite3_prepare_v3(sqlite3* aDb, const char* aSql, int aBytes, unsigned aFlags,
                       sqlite3_stmt** aStatement, const char** aTail) {
  int (*real)(sqlite3*, const char*, int, unsigned, sqlite3_stmt**, const char**);
  NEXT(real, "sqlite3_prepare_v3");
  ++gPrepared;
  return real(aDb, aSql, aBytes, aFlags, aStatement, aTail);
}

__attribute__((destructor)) static void Finish(void) {
  if (gTrace == NULL) return;
  fclose(gTrace);
  gTrace = NULL;
  const char* name = getenv("KORVANA_SQL_TRACE");
  char counted[4096];
  snprintf(counted, sizeof counted, "%s.prepared", name);
  FILE* out = fopen(counted, "w");
  if (out == NULL) return;
  fprintf(out, "%lld\n", gPrepared);
  fclose(out);
}
