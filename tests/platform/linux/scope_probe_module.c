/* A module that brings its own library, for the module loader's scope. */
int veskor_scope_probe_marker(void);
int veskor_scope_probe_entry(void);
int veskor_scope_probe_entry(void) { return veskor_scope_probe_marker(); }
