# How many test files run at once, chosen from the cores this process may
# use (nproc honours taskset). Measured on 2 and 8 cores: see the comments.
cores() { nproc; }
browser_jobs() { local n; n=$(cores); echo $(( n < 2 ? 2 : n )); }
e2e_jobs() { local n; n=$(cores); echo $(( n < 2 ? 2 : n )); }
