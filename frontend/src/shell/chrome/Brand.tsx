// The product's mark at the left of the header.
export function Brand() {
  return (
    <div className="brand" aria-label="Vellicor">
      <img src="./vellicor.png" alt="" />
      <strong>Vellicor</strong>
    </div>
  );
}
