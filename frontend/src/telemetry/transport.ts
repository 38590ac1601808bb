// The network path of telemetry uploads. This build has no service transport
// yet: every upload ends as an unreachable server, so events stay queued
// within the queue's limits and nothing leaves the machine.
import type { ServiceTransport } from "./client";

export const telemetryTransport: ServiceTransport = () => Promise.reject("SERVER_UNREACHABLE");
