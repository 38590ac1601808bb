import { afterEach, describe, expect, it, vi } from "vitest";
import { imageNameFromLink, imagePartBytes, readImageBlob } from "./imageFiles";

afterEach(() => vi.unstubAllGlobals());

describe("readImageBlob", () => {
  it.each([
    ["a byte buffer", () => new Uint8Array([137, 80, 78, 71]).buffer],
    ["a list of byte values", () => [137, 80, 78, 71]],
  ])("takes the host's reply as %s, typed by the target's extension", async (_name, reply) => {
    const invoke = vi.fn(async () => reply());
    vi.stubGlobal("window", { __VELLICOR_HOST__: { invoke, windowLabel: "main" } });
    const block = await readImageBlob("C:\\pics\\a.JPG");
    expect(invoke).toHaveBeenCalledWith("read_image_path", { target: "C:\\pics\\a.JPG", offset: 0, length: imagePartBytes });
    expect(block.type).toBe("image/jpeg");
    expect([...new Uint8Array(await block.arrayBuffer())]).toEqual([137, 80, 78, 71]);
    await readImageBlob("a.tiff", "/w/p.vellicor");
    expect(invoke).toHaveBeenLastCalledWith("read_image_path", { target: "a.tiff", projectPath: "/w/p.vellicor", offset: 0, length: imagePartBytes });
  });

  it.each([
    ["one short part", 5, [0]],
    ["exactly one part, then the empty rest", imagePartBytes, [0, imagePartBytes]],
    ["two parts and a short one", 2 * imagePartBytes + 3, [0, imagePartBytes, 2 * imagePartBytes]],
  ])("reads %s, asking for each once the one before has come", async (_name, size, offsets) => {
    const file = new Uint8Array(size);
    for (let index = 0; index < size; index += 1) file[index] = index % 251;
    let pending = 0;
    const invoke = vi.fn(async (_command: string, args: { offset: number; length: number }) => {
      expect(pending).toBe(0);
      pending += 1;
      await new Promise((resolve) => setTimeout(resolve, 1));
      pending -= 1;
      return file.slice(args.offset, args.offset + args.length).buffer;
    });
    vi.stubGlobal("window", { __VELLICOR_HOST__: { invoke, windowLabel: "main" } });
    const block = await readImageBlob("/p/big.png");
    expect(invoke.mock.calls.map(([, args]) => args.offset)).toEqual(offsets);
    expect(block.type).toBe("image/png");
    expect(Buffer.from(await block.arrayBuffer()).equals(file)).toBe(true);
  });

  it("rejects with the host's message", async () => {
    vi.stubGlobal("window", { __VELLICOR_HOST__: { invoke: async () => Promise.reject("本地图片格式不受支持。"), windowLabel: "main" } });
    await expect(readImageBlob("a.tiff")).rejects.toBe("本地图片格式不受支持。");
  });
});

describe("imageNameFromLink", () => {
  it.each([
    ["a web address's last path piece, decoded", { kind: "web", value: "https://example.com/pics/a%20b.png?x=1" }, "a b.png"],
    ["a web address without a path", { kind: "web", value: "https://example.com/" }, "image"],
    ["a file URL's last piece", { kind: "file", value: "file:///C:/pics/%E5%9B%BE.png" }, "图.png"],
    ["a Windows path", { kind: "file", value: "C:\\pics\\shot.PNG" }, "shot.PNG"],
    ["a relative path", { kind: "file", value: "shots/a.png" }, "a.png"],
    ["a path ending in a separator", { kind: "file", value: "shots\\" }, "image"],
    ["an escape that does not decode stays as written", { kind: "file", value: "shots/100%.png" }, "100%.png"],
    ["an escape in a plain path is decoded", { kind: "file", value: "shots/a%20b.png" }, "a b.png"],
  ] as const)("%s", (_name, target, name) => {
    expect(imageNameFromLink(target)).toBe(name);
  });
});
