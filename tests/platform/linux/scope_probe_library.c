/* A library only the scope probe module brings into a process. */
int veskor_scope_probe_marker(void);
int veskor_scope_probe_marker(void) { return 1; }
