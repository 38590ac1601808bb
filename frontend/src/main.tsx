import "./shell/styles";
import { bootstrap } from "./shell/bootstrap";

bootstrap();
