// The one place that imports zod. The page runs under a content security
// policy without 'unsafe-eval', so zod must never compile parsers with
// `new Function` (nor probe for it): it is switched to its interpreter here,
// before any schema exists. Every schema module takes `z` from this file.
import { z } from "zod";

z.config({ jitless: true });

export { z };
